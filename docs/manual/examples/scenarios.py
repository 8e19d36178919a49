"""The small example tasks that the manual shows before and after a conversion.

Each scenario is one online task (program 2 of a two-program project whose program 1 is the
Main Program) and the rule values it is converted under. scripts/manual-examples writes the
projects, converts them with the real converter and puts what it renders into the manual
between the marker comments named after the scenario.
"""

from xml.sax.saxutils import quoteattr


# ---------------------------------------------------------------- operations of a Record Main

def _condition(cond):
    if cond is None:
        return '<Condition val="Y"/>'
    if cond == "N":
        return '<Condition val="N"/>'
    return f'<Condition Exp="{cond}"/>'


def _flow(mod, direction):
    return f'<Modifier val="{mod}"/><Direction val="{direction}"/>'


def select(field, letter):
    return (f'<Select FieldID="{field}" Name="{letter}"><Column val="{field}"/>'
            f'<Type val="V"/><Condition val="Y"/></Select>')


def update(field, expression, mod="S", direction="F", cond=None):
    return (f'<Update FieldID="{field}"><WithValue val="{expression}"/>'
            f'{_condition(cond)}{_flow(mod, direction)}</Update>')


def evaluate(expression, mod="S", direction="F", cond=None):
    return (f'<Evaluate><Expression val="{expression}"/>'
            f'{_condition(cond)}{_flow(mod, direction)}</Evaluate>')


def call_program(program, mod="S", direction="C", cond=None):
    return (f'<CallTask><OperationType val="P"/><TaskID comp="-1" obj="{program}"/>'
            f'{_condition(cond)}{_flow(mod, direction)}</CallTask>')


def verify_error(text, direction="C", cond=None):
    return (f'<STP Mode="E"><Text val={quoteattr(text)}/>'
            f'{_condition(cond)}{_flow("S", direction)}</STP>')


def remark(text, kind=2):
    return f'<Remark><Type val="{kind}"/><Text val={quoteattr(text)}/></Remark>'


def block_if(mod="S", direction="C", cond=None):
    return f'<BLOCK Type="I">{_condition(cond)}{_flow(mod, direction)}</BLOCK>'


def end_block():
    return "<END_BLK/>"


# ---------------------------------------------------------------- tasks and projects

class Task:
    """An online task: variables (virtual columns), a Record Main, one form of controls."""

    def __init__(self, name, columns, lines, controls, expressions=(), units=()):
        self.name = name
        self.columns = columns          # [(field id, column name)]
        self.lines = lines              # Record Main operations
        self.controls = controls        # [(field id, control name or "" for a blank name)]
        self.expressions = expressions  # expression texts, numbered from 1
        self.units = units              # further logic units as XML text

    def xml(self):
        columns = "".join(
            f'<Column id="{field}" name="{name}"><PropertyList model="FIELD_ALPHA"/></Column>'
            for field, name in self.columns)
        lines = "".join(f"<LogicLine>{line}</LogicLine>" for line in self.lines)
        controls = "".join(
            f'<Control id="{n}"><PropertyList model="CTRL_GUI0_EDIT">'
            f'<ControlName val={quoteattr(name)}/><Data FieldID="{field}"/></PropertyList>'
            f'</Control>' for n, (field, name) in enumerate(self.controls, start=1))
        expressions = "".join(
            f'<Expression id="{n}"><ExpSyntax val={quoteattr(text)}/>'
            f'<ExpAttribute val="A"/></Expression>'
            for n, text in enumerate(self.expressions, start=1))
        return (
            f'<Task MainProgram="N"><Header description={quoteattr(self.name)}>'
            f'<TaskType val="O"/><LastModified _date="738886" _time="36000"/></Header>'
            f'<Resource><Columns>{columns}</Columns></Resource>'
            f'<Information><InitialMode val="M"/></Information><DISPLAY val="1"/>'
            f'<TaskLogic>'
            f'<LogicUnit id="1" propagate="78"><Level val="R"/><Type val="M"/>'
            f'<LogicLines>{lines}</LogicLines></LogicUnit>'
            f'<LogicUnit id="2" propagate="78"><Level val="M"/><Type val="M"/></LogicUnit>'
            f'{"".join(self.units)}'
            f'</TaskLogic>'
            f'<TaskForms><FormEntry CLSS="0" id="1"><PropertyList model="FORM_GUI0">'
            f'<FormName val={quoteattr(self.name)}/><_TabbingOrder val="1"/></PropertyList>'
            f'{controls}</FormEntry></TaskForms>'
            f'<Expressions>{expressions}</Expressions></Task>')


MAIN_PROGRAM = (
    '<Task MainProgram="Y"><Header description="Main Program"><TaskType val="B"/>'
    '<LastModified _date="738886" _time="36000"/></Header>'
    '<TaskLogic/></Task>')


def program_xml(task_xml):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<Application><ProgramsRepository>'
            f'<Programs>{task_xml}</Programs></ProgramsRepository></Application>\n')


def project_files(task):
    """File name (relative to the project folder) -> text."""
    return {
        "Example.ovp": '<?xml version="1.0" encoding="UTF-8"?>\n<Application><Project>'
                       '<ProjectName val="Example"/><SourceDirectory val="Source"/>'
                       '<ExportsDirectory val="Exports"/></Project></Application>\n',
        "Source/Models.xml": "<Application><ModelsRepository><Models/></ModelsRepository>"
                             "</Application>\n",
        "Source/DataSources.xml": "<Application><DataSourceRepository><DataObjects/>"
                                  "</DataSourceRepository></Application>\n",
        "Source/Progs.xml": '<Application><ProgramsRepositoryOutLine><Programs>'
                            '<Program id="1"/><Program id="2"/></Programs>'
                            '</ProgramsRepositoryOutLine></Application>\n',
        "Source/Prg_1.xml": program_xml(MAIN_PROGRAM),
        "Source/Prg_2.xml": program_xml(task.xml()),
    }


# ---------------------------------------------------------------- the scenarios

CUSTOMER_COLUMNS = [(1, "CustomerNo"), (2, "Discount"), (3, "Total")]
CUSTOMER_CONTROLS = [(1, "ctlCustomer"), (2, "ctlDiscount")]

# One task that shows every kind of move: operations before the first control, forward,
# backward and Combine copies between two controls, and a Zoom After on the last control.
OVERVIEW = Task(
    "Customer Card", CUSTOMER_COLUMNS,
    [
        evaluate(1, mod="F", direction="F"),
        evaluate(2, direction="F"),
        select(1, "A"),
        remark("Discount follows the customer"),
        update(2, 3, direction="F"),
        update(3, 4, direction="B"),
        evaluate(5, direction="C"),
        select(2, "B"),
        call_program(7, mod="J"),
    ],
    CUSTOMER_CONTROLS,
    ["CountRecords()", "SetCursor('ctlCustomer')", "CustDiscount(A)", "0", "Log('visited')"])

ZOOM_AFTER = Task(
    "Customer Card", CUSTOMER_COLUMNS,
    [select(1, "A"), remark("List of customers"), call_program(7, mod="J"), select(2, "B")],
    CUSTOMER_CONTROLS)

ZOOM_BEFORE = Task(
    "Customer Card", CUSTOMER_COLUMNS,
    [select(1, "A"), update(3, 1, direction="F"), call_program(8, mod="Z"), select(2, "B")],
    CUSTOMER_CONTROLS, ["0"])

COMBINE = Task(
    "Customer Card", CUSTOMER_COLUMNS,
    [select(1, "A"), update(2, 1, direction="C"), select(2, "B")],
    CUSTOMER_CONTROLS, ["CustDiscount(A)"])

VERIFY = Task(
    "Customer Card", CUSTOMER_COLUMNS,
    [select(1, "A"), verify_error("Unknown customer", cond=1),
     update(2, 2, direction="F"), select(2, "B")],
    CUSTOMER_CONTROLS, ["NOT CustExists(A)", "CustDiscount(A)"])

BLANK_NAMES = Task(
    "Order Line", [(1, "Product"), (2, "Quantity"), (3, "Price")],
    [select(1, "A"), update(3, 1, direction="F"), select(2, "B"),
     update(3, 1, direction="B"), select(3, "C")],
    [(1, "ctlProduct"), (2, ""), (3, "")], ["ListPrice(A)"])

NEVER_EXECUTED = Task(
    "Customer Card", CUSTOMER_COLUMNS,
    [select(1, "A"), update(2, 1, direction="F"), update(3, 2, direction="F", cond="N"),
     block_if(direction="F", cond=3), update(3, 2, direction="F"), end_block(),
     select(2, "B")],
    CUSTOMER_CONTROLS, ["CustDiscount(A)", "0", "'FALSE'LOG"])

LAST_UPDATE = COMBINE

SORTING = Task(
    "Customer Card", CUSTOMER_COLUMNS,
    [select(1, "A"), remark("Customer list"), call_program(7, mod="J"),
     update(2, 1, direction="F"), select(2, "B"), remark("Discount list"),
     call_program(8, mod="J"), update(3, 2, direction="F")],
    CUSTOMER_CONTROLS, ["CustDiscount(A)", "0"])

USER_SUFFIX = (
    '<LogicUnit id="3" propagate="78"><Level val="C"/><Type val="S"/><Scope val="S"/>'
    '<Condition val="89"/><TXT val="ctlDiscount"/><LogicLines><LogicLine>'
    + remark("Nothing to do yet") + '</LogicLine></LogicLines></LogicUnit>')

EMPTY_HANDLERS = Task(
    "Customer Card", CUSTOMER_COLUMNS,
    [select(1, "A"), update(2, 1, direction="F"), select(2, "B")],
    CUSTOMER_CONTROLS, ["CustDiscount(A)"], units=[USER_SUFFIX])

EMPTY_FORM = Task(
    "Price Report", [(1, "Product"), (2, "Price")],
    [select(1, "A"), select(2, "B"), remark("Price with tax"), update(2, 1, direction="F")],
    [], ["B*1.2"])


class Scenario:
    """A task, the rule values to convert it under, and what to show of the result.

    values: [(caption, {rule: stored value})]; show_events adds the Main Program's events,
    show_controls the form's controls, show_date the program's last update date.
    """

    def __init__(self, name, task, values, show_events=False, show_controls=False,
                 show_date=False):
        self.name = name
        self.task = task
        self.values = values
        self.show_events = show_events
        self.show_controls = show_controls
        self.show_date = show_date


SCENARIOS = [
    Scenario("overview", OVERVIEW, [("default rules", {})]),
    Scenario("GlobalZoomEventName", ZOOM_AFTER,
             [("gZoom (default)", {}),
              ("CustomerLookup", {"GlobalZoomEventName": "CustomerLookup"})],
             show_events=True),
    Scenario("AddNextFieldToZoomAfter", ZOOM_AFTER,
             [("checked (default)", {}), ("unchecked", {"AddNextFieldToZoomAfter": "0"})]),
    Scenario("AddNextFieldToZoomBefore", ZOOM_BEFORE,
             [("unchecked (default)", {}), ("checked", {"AddNextFieldToZoomBefore": "1"})]),
    Scenario("ZoomHandlerPropagate", ZOOM_AFTER,
             [("No (default)", {}), ("Yes", {"ZoomHandlerPropagate": "1"})]),
    Scenario("ConvertCombineInto", COMBINE,
             [("Forward", {"ConvertCombineInto": "0"}),
              ("Backward", {"ConvertCombineInto": "1"}),
              ("Both (default)", {})]),
    Scenario("ConvertVerifyErrorInto", VERIFY,
             [("Verify Revert (default)", {}), ("Verify Error", {"ConvertVerifyErrorInto": "1"})]),
    Scenario("FixBlankControlNames", BLANK_NAMES,
             [("checked (default)", {}), ("unchecked", {"FixBlankControlNames": "0"})],
             show_controls=True),
    Scenario("RemoveNonExecutedOperations", NEVER_EXECUTED,
             [("unchecked (default)", {}), ("checked", {"RemoveNonExecutedOperations": "1"})]),
    Scenario("ChangeTheProgramsLastUpdateDate", LAST_UPDATE,
             [("checked (default)", {}), ("unchecked", {"ChangeTheProgramsLastUpdateDate": "0"})],
             show_date=True),
    Scenario("SortEventHandlers", SORTING,
             [("Group by Control Name (default)", {}),
              ("Group Events together", {"SortEventHandlers": "1"})]),
    Scenario("DeleteEmptyHandlers", EMPTY_HANDLERS,
             [("unchecked (default)", {}), ("checked", {"DeleteEmptyHandlers": "1"})]),
    Scenario("ConvertEmptyForms", EMPTY_FORM,
             [("Task Prefix (default)", {}), ("New Logic unit", {"ConvertEmptyForms": "1"}),
              ("Ignore", {"ConvertEmptyForms": "2"})]),
]
