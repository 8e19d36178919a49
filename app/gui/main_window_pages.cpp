// The pages of the main window, built in code; each control carries the object name that
// the product gives it.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "controls.h"
#include "conversion_rules.h"
#include "log_tree_model.h"
#include "main_window.h"
#include "window_style.h"

namespace tavelin::gui {

namespace {

// Builds the window's whole widget tree: banner, five stacked pages and footer in a fixed-width
// column. buildWindow calls the other builders once; they create controls, lay them out and keep
// in members those that the rest of TForm1 works with. The free functions give labels, buttons,
// edits and lists their object names and style roles. Here signals are connected just for the help
// icons and the log selectors. The log view must exist before building starts, and the style sheet
// is applied last, when the roles it can select on are set.
constexpr int kPageMargin = 20;
constexpr int kBrowseButtonWidth = 34;

// The name is converted to a QString before the call returns, so callers may pass c_str() of a
// temporary string such as pageName + "Title". The parent owns the label, as with the other
// helpers here that take a parent.
QLabel* label(const char* name, const char* text, QWidget* parent) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setObjectName(name);
  return l;
}

QPushButton* button(const char* name, const char* caption, QWidget* parent) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  // A dynamic property by which a style sheet can pick out these buttons. It has to be set before
  // the sheet is applied, because Qt does not restyle a widget when a property changes later.
  b->setProperty("wizardButton", true);
  return b;
}

// The object name is more than decoration: the screenshot program finds ImportFileName and other
// controls with findChild and uses the result at once, so a renamed control fails there at run
// time and not when compiling.
QLineEdit* edit(const char* name, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

QComboBox* list(const char* name, const std::vector<std::string>& items, QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  // Adding the first item to an empty combo box moves its current index from -1 to 0 and emits
  // currentIndexChanged. Callers therefore connect their handlers after this function has
  // returned.
  for (const std::string& item : items) c->addItem(QString::fromStdString(item));
  return c;
}

// The page's title and the line under it.
void addPageHeader(QVBoxLayout* layout, const char* pageName, const char* title,
                   const char* subtitle, QWidget* page) {
  QLabel* heading = label((std::string(pageName) + "Title").c_str(), title, page);
  heading->setProperty("role", "pageTitle");
  layout->addWidget(heading);
  // The About page passes null and gets a title with no second line. No empty label is left to
  // take up space.
  if (subtitle) {
    QLabel* line = label((std::string(pageName) + "Subtitle").c_str(), subtitle, page);
    line->setProperty("role", "pageSubtitle");
    layout->addWidget(line);
  }
}

// The three steps, the current one stronger than the others.
QWidget* stepBanner(const char* pageName, int currentStep, QWidget* page) {
  // Indexed by step - 1, because steps are counted from 1 as in the page titles.
  static const char* const kSteps[] = {"Set Conversion Rules", "Run Conversion",
                                       "View Conversion Log"};
  auto* banner = new QFrame(page);
  banner->setObjectName((std::string(pageName) + "StepBanner").c_str());
  banner->setProperty("role", "stepBanner");
  auto* row = new QHBoxLayout(banner);
  row->setContentsMargins(14, 8, 14, 8);
  row->setSpacing(10);
  for (int step = 1; step <= 3; ++step) {
    // The arrow goes before steps 2 and 3, so three steps get two arrows and the row neither
    // starts nor ends with one.
    if (step > 1) {
      QLabel* arrow = new QLabel(QString::fromUtf8("\u203A"), banner);
      arrow->setProperty("role", "stepArrow");
      row->addWidget(arrow);
    }
    const std::string name = std::string(pageName) + "Step" + std::to_string(step);
    QLabel* stepLabel = label(name.c_str(), kSteps[step - 1], banner);
    // With currentStep 2, step 1 takes the earlier colour, step 2 the current colour and bold
    // type, and step 3 the later colour.
    const QColor colour = step == currentStep  ? kCurrentStepColour
                          : step < currentStep ? kEarlierStepColour
                                               : kLaterStepColour;
    // A widget's own style sheet wins over the window's where both set the same property, so
    // colour and weight hold here whatever the window sheet says about labels.
    stepLabel->setStyleSheet(QString("color: %1; font-weight: %2;")
                                 .arg(colour.name())
                                 .arg(step == currentStep ? "bold" : "normal"));
    // Keeps the colour as a value of its own, so that it can be read back from the label without
    // parsing the style text.
    stepLabel->setProperty("stepColour", colour);
    row->addWidget(stepLabel);
  }
  row->addStretch();
  return banner;
}

// The layout becomes the page's own layout and is owned by it. Widgets added to it later are
// reparented to the page, which is why the section builders can create their frames without a
// parent.
QVBoxLayout* pageLayout(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(kPageMargin, 18, kPageMargin, 18);
  layout->setSpacing(8);
  return layout;
}

// A page whose content may grow taller than the window: it scrolls.
QWidget* scrolled(QWidget* content, const char* name) {
  auto* area = new QScrollArea;
  area->setObjectName(name);
  // The scroll area takes ownership of the content. The content's layout is already filled at this
  // point, so the area has a proper size hint to work with.
  area->setWidget(content);
  // Lets the content follow the width of the viewport. Without this it would stay at its own size
  // and the stretches inside the page would have no room to fill.
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  // With no horizontal bar, content that needs more width than the viewport is cut off at the
  // side. Fixed and minimum widths on the scrolled pages must fit within kColumnWidth, less the
  // margins and the vertical bar.
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return area;
}

// The stretch between the two holds left at the left edge and right at the right edge. Either may
// be null: with a null left, the single button still sits at the right, as on the start page.
QHBoxLayout* buttonRow(QPushButton* left, QPushButton* right) {
  auto* row = new QHBoxLayout;
  if (left) row->addWidget(left);
  row->addStretch();
  if (right) row->addWidget(right);
  return row;
}

}  // namespace

// Also records the link in links_, so that the links and the bars between them can be handled as
// one set. Banner and footer each add three links and two bars, ten entries in all.
QPushButton* TForm1::addLink(const char* name, const char* caption, QWidget* parent) {
  auto* link = new QPushButton(QString::fromUtf8(caption), parent);
  link->setObjectName(name);
  link->setFlat(true);
  link->setCursor(Qt::PointingHandCursor);
  link->setProperty("role", "link");
  // Keeps the links out of the tab order, and a click on one leaves the keyboard focus where it
  // was.
  link->setFocusPolicy(Qt::NoFocus);
  links_.push_back(link);
  return link;
}

QWidget* TForm1::buildBanner() {
  auto* banner = new QFrame;
  banner->setObjectName("Banner");
  banner->setFixedHeight(kBannerHeight);
  auto* row = new QHBoxLayout(banner);
  row->setContentsMargins(18, 0, 18, 0);
  SCPanel11 = new QFrame(banner);
  SCPanel11->setObjectName("SCPanel11");
  SCPanel11->setCursor(Qt::PointingHandCursor);
  // A frame has no clicked signal, so the window looks at the panel's events in eventFilter. The
  // labels inside do not handle mouse presses themselves; these pass on to the panel and reach the
  // filter as well.
  SCPanel11->installEventFilter(this);
  auto* title = new QHBoxLayout(SCPanel11);
  title->setContentsMargins(0, 0, 0, 0);
  auto* icon = new QLabel(SCPanel11);
  icon->setPixmap(ProgramIcon(44));
  QLabel* name = label("BannerTitle", "Tavelin", SCPanel11);
  name->setProperty("role", "bannerTitle");
  QLabel* product = label("BannerProduct", "for Orvanta", SCPanel11);
  product->setProperty("role", "bannerProduct");
  title->addWidget(icon);
  title->addSpacing(6);
  title->addWidget(name);
  title->addWidget(product, 0, Qt::AlignBottom);
  row->addWidget(SCPanel11);
  row->addStretch();
  const std::pair<const char*, const char*> links[] = {
      {"MainLink_Home", "Home"}, {"MainLink_About", "About"}, {"MainLink_Manual", "Manual"}};
  for (std::size_t i = 0; i < std::size(links); ++i) {
    // A bar goes before each link but the first, so the names run MainLinkSeparator1 and
    // MainLinkSeparator2, and links_ receives Home, bar, About, bar, Manual in this order.
    if (i > 0) {
      QLabel* bar = label(("MainLinkSeparator" + std::to_string(i)).c_str(), "|", banner);
      bar->setProperty("role", "linkSeparator");
      links_.push_back(bar);
      row->addWidget(bar);
    }
    row->addWidget(addLink(links[i].first, links[i].second, banner));
  }
  return banner;
}

// The footer's links have object names of their own, with the prefix FooterLink_, because
// findChild could not tell them from the banner's if both used the same names.
QWidget* TForm1::buildFooter() {
  auto* footer = new QFrame;
  footer->setObjectName("Footer");
  footer->setFixedHeight(kFooterHeight);
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(18, 0, 18, 0);
  QLabel* copyright = label("FooterNote", "Tavelin for Orvanta", footer);
  copyright->setProperty("role", "footerNote");
  row->addWidget(copyright);
  row->addStretch();
  const std::pair<const char*, const char*> links[] = {
      {"FooterLink_Manual", "Manual"}, {"FooterLink_About", "About"}, {"FooterLink_Home", "Home"}};
  for (std::size_t i = 0; i < std::size(links); ++i) {
    if (i > 0) {
      QLabel* bar = label(("FooterLinkSeparator" + std::to_string(i)).c_str(), "|", footer);
      bar->setProperty("role", "linkSeparator");
      links_.push_back(bar);
      row->addWidget(bar);
    }
    row->addWidget(addLink(links[i].first, links[i].second, footer));
  }
  return footer;
}

QWidget* TForm1::buildStartTab() {
  auto* page = new QWidget;
  page->setObjectName("StartTab");
  QVBoxLayout* layout = pageLayout(page);
  layout->addSpacing(12);
  const char* const intro[] = {
      "The Tavelin utility helps you convert application logic from a Orvanta RM Compatible "
      "logic unit into Orvanta event-handling logic.",
      "Simple settings allow customization of the conversion process.",
      "Please read the manual for detailed information about how the conversion works."};
  int n = 1;
  for (const char* text : intro) {
    QLabel* l = label(("StartText" + std::to_string(n++)).c_str(), text, page);
    l->setWordWrap(true);
    // n was already raised when the label was named, so it is 2 while the first text, StartText1,
    // is handled. That text becomes the lead; StartText2 and StartText3 see 3 and 4 and become
    // body text.
    l->setProperty("role", n == 2 ? "lead" : "body");
    layout->addWidget(l);
  }
  layout->addSpacing(18);
  QLabel* steps = label("StartStepsTitle", "Convert Orvanta projects in 3 simple steps:", page);
  steps->setProperty("role", "sectionTitle");
  layout->addWidget(steps);
  const char* const stepTexts[] = {"Step 1: Set Conversion rules",
                                   "Step 2: Select a project and run the conversion process",
                                   "Step 3: View detailed log of conversion process"};
  // Counts from 0 to index the texts and adds 1 for the names, which run from StartStep1 to
  // StartStep3.
  for (int step = 0; step < 3; ++step) {
    QLabel* l = label(("StartStep" + std::to_string(step + 1)).c_str(), stepTexts[step], page);
    l->setProperty("role", "startStep");
    layout->addWidget(l);
  }
  layout->addStretch();
  StartBtn = button("StartBtn", "&Start     >", page);
  StartBtn->setDefault(true);
  layout->addLayout(buttonRow(nullptr, StartBtn));
  return page;
}

// Builds the rows for the rules from firstRule up to but not including endRule: a range of 4 to 7
// gives rules 4, 5 and 6. The columns are caption, control and help icon. ruleControls_ must
// already have its full size, since each control is stored by its rule index.
QWidget* TForm1::buildSettingsGroup(const char* heading, int firstRule, int endRule) {
  auto* group = new QFrame;
  // Spaces are taken out of the heading to form the name: a heading "Two Words" would give
  // SettingsGroup_TwoWords. Changing a heading therefore changes the object name too.
  group->setObjectName(QString("SettingsGroup_") + QString(heading).remove(' '));
  group->setProperty("role", "group");
  auto* grid = new QGridLayout(group);
  grid->setContentsMargins(16, 10, 12, 12);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(8);
  grid->setColumnStretch(0, 1);
  grid->setColumnMinimumWidth(1, kRuleControlWidth);
  QLabel* title = label("", heading, group);
  title->setProperty("role", "groupTitle");
  grid->addWidget(title, 0, 0, 1, 3);
  // Row 0 holds the group title, so the rules start at row 1. The row counts within the group
  // while i counts over the whole rule list, and the two advance together.
  int row = 1;
  for (int i = firstRule; i < endRule; ++i, ++row) {
    const ConversionRule& rule = ConversionRules()[i];
    // Each case must set this, because the lines after the switch use it without a check. A new
    // rule kind needs a case of its own here.
    QWidget* control = nullptr;
    switch (rule.Kind) {
      case RuleKind::CheckBox: {
        auto* box = new QCheckBox(QString::fromUtf8(rule.Caption), group);
        // A check box carries its own caption, so it spans the caption and control columns and
        // needs no separate label.
        grid->addWidget(box, row, 0, 1, 2);
        control = box;
        break;
      }
      case RuleKind::Text: {
        auto* captions = new QVBoxLayout;
        captions->setSpacing(0);
        QLabel* caption = label(("lbl" + std::string(rule.Name)).c_str(), rule.Caption, group);
        caption->setWordWrap(true);
        captions->addWidget(caption);
        // The note's wording and name are constants and do not come from the rule, so a further
        // rule of this kind would show the same default.
        QLabel* note = label("lblGlobalZoomEventNameDefault", "(default = gZoom)", group);
        note->setProperty("role", "note");
        captions->addWidget(note);
        grid->addLayout(captions, row, 0);
        control = new QLineEdit(group);
        grid->addWidget(control, row, 1);
        break;
      }
      case RuleKind::List: {
        QLabel* caption = label(("lbl" + std::string(rule.Name)).c_str(), rule.Caption, group);
        caption->setWordWrap(true);
        grid->addWidget(caption, row, 0);
        // One list, the rule for empty forms, gets the box type with a close-up notification; the
        // others are plain combo boxes. Both fit the same pointer, so the items are filled in the
        // same way.
        QComboBox* box =
            i == kConvertEmptyFormsRule ? new CloseUpComboBox(group) : new QComboBox(group);
        for (const char* item : rule.Items) box->addItem(QString::fromUtf8(item));
        grid->addWidget(box, row, 1);
        control = box;
        break;
      }
    }
    control->setObjectName(QString::fromStdString(RuleControlName(rule)));
    // Edits and lists share one minimum width so that their edges line up down the column. A check
    // box spans two columns and is left free to be as narrow as its caption allows.
    control->setMinimumWidth(rule.Kind == RuleKind::CheckBox ? 0 : kRuleControlWidth);
    // Stored by position in the rule list, not by row in the group, so that control i belongs to
    // rule i whichever group shows it.
    ruleControls_[i] = control;
    // The help context follows from the rule's position: rule 0 opens kFirstRuleHelpContext and
    // rule 5 opens that number plus 5. Inserting or moving a rule shifts the manual pages of the
    // rules behind it.
    auto* icon = new HelpIcon(kFirstRuleHelpContext + i, group);
    icon->setObjectName(QString("HelpIcon_") + rule.Name);
    connect(icon, &HelpIcon::helpRequested, this, &TForm1::OpenManual);
    grid->addWidget(icon, row, 2, Qt::AlignVCenter);
  }
  return group;
}

QWidget* TForm1::buildSettingsTab() {
  auto* content = new QWidget;
  QVBoxLayout* layout = pageLayout(content);
  addPageHeader(layout, "SettingsTab", "Step 1: Conversion Rules",
                "Set conversion rules to meet your demands for converted applications", content);
  layout->addWidget(stepBanner("SettingsTab", 1, content));
  layout->addSpacing(4);
  // Must come before the groups are built, since they write into existing slots by index. A rule
  // that no group's range covers would keep its null entry.
  ruleControls_.assign(ConversionRules().size(), nullptr);
  for (const RuleGroup& group : kRuleGroups)
    layout->addWidget(buildSettingsGroup(group.Heading, group.First, group.End));
  layout->addStretch();
  SCButton6 = button("SCButton6", "Continue to &Step 2        >>", content);
  SCButton6->setDefault(true);
  layout->addLayout(buttonRow(nullptr, SCButton6));
  // The scroll area, not its content, is what goes into the stack, so it is the one returned and
  // given the page's name.
  QWidget* page = scrolled(content, "SettingsScrollBox");
  page->setObjectName("SettingsTab");
  return page;
}

QWidget* TForm1::buildSelectProjectSection() {
  auto* section = new QFrame;
  section->setObjectName("SelectProjectSection");
  section->setProperty("role", "group");
  auto* grid = new QGridLayout(section);
  grid->setContentsMargins(16, 10, 16, 14);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  grid->setColumnMinimumWidth(0, 110);
  grid->setColumnStretch(1, 1);
  // A row is shared by passing row unchanged and is closed by row++ on its last item. Thus the
  // titles take rows 0 and 1, the project file with its browse button row 2, the gap row 3, the
  // destination part rows 4 to 7, the second gap row 8 and the program range rows 9 and 10.
  int row = 0;
  QLabel* title = label("lblSelectProject", "Select Project", section);
  title->setProperty("role", "groupTitle");
  grid->addWidget(title, row++, 0, 1, 3);

  QLabel* source = label("lblSourceProject", "Source Project", section);
  source->setProperty("role", "subTitle");
  grid->addWidget(source, row++, 0, 1, 3);
  grid->addWidget(label("lblImportFileName", "Project file:", section), row, 0);
  ImportFileName = edit("ImportFileName", section);
  grid->addWidget(ImportFileName, row, 1);
  SCButton2 = new QPushButton("...", section);
  SCButton2->setObjectName("SCButton2");
  SCButton2->setFixedWidth(kBrowseButtonWidth);
  grid->addWidget(SCButton2, row++, 2);

  // An empty row with a minimum height serves as a gap between the parts. It uses up a row number
  // like any other row.
  grid->setRowMinimumHeight(row++, 6);
  QLabel* destination = label("lblDestinationProject", "Destination Project", section);
  destination->setProperty("role", "subTitle");
  grid->addWidget(destination, row++, 0, 1, 3);
  cbConvertToDestinationFolder = new QCheckBox("Convert to a new destination project", section);
  cbConvertToDestinationFolder->setObjectName("cbConvertToDestinationFolder");
  grid->addWidget(cbConvertToDestinationFolder, row++, 0, 1, 3);
  // This caption and the others kept in members belong to fields that can be switched on and off,
  // so they can be changed together with their fields. The captions of the source project are not
  // kept.
  lblDestinationProjectName = label("lblDestinationProjectName", "Project name:", section);
  grid->addWidget(lblDestinationProjectName, row, 0);
  editDestinationProjectName = edit("editDestinationProjectName", section);
  grid->addWidget(editDestinationProjectName, row++, 1);
  lblDestinationFolder = label("lblDestinationFolder", "Location:", section);
  grid->addWidget(lblDestinationFolder, row, 0);
  DestinationFolder = edit("DestinationFolder", section);
  grid->addWidget(DestinationFolder, row, 1);
  SCButton1 = new QPushButton("...", section);
  SCButton1->setObjectName("SCButton1");
  SCButton1->setFixedWidth(kBrowseButtonWidth);
  grid->addWidget(SCButton1, row++, 2);

  grid->setRowMinimumHeight(row++, 6);
  cbProgramsConvertRange = new QCheckBox("Range Programs to convert", section);
  cbProgramsConvertRange->setObjectName("cbProgramsConvertRange");
  grid->addWidget(cbProgramsConvertRange, row++, 0, 1, 3);
  // The range has a layout of its own inside the grid, so that the two short edits stand side by
  // side and do not take on the width of the stretching second column.
  auto* range = new QHBoxLayout;
  range->setSpacing(8);
  lblProgramConvertRangeFrom = label("lblProgramConvertRangeFrom", "From:", section);
  edtProgramConvertRangeFrom = edit("edtProgramConvertRangeFrom", section);
  lblProgramConvertRangeTo = label("lblProgramConvertRangeTo", "To:", section);
  edtProgramConvertRangeTo = edit("edtProgramConvertRangeTo", section);
  for (QLineEdit* e : {edtProgramConvertRangeFrom, edtProgramConvertRangeTo})
    e->setFixedWidth(kRangeEditWidth);
  range->addWidget(lblProgramConvertRangeFrom);
  range->addWidget(edtProgramConvertRangeFrom);
  range->addSpacing(12);
  range->addWidget(lblProgramConvertRangeTo);
  range->addWidget(edtProgramConvertRangeTo);
  range->addStretch();
  grid->addLayout(range, row++, 1, 1, 2);
  return section;
}

QWidget* TForm1::buildProgressRow() {
  auto* frame = new QFrame;
  frame->setObjectName("ProgressSection");
  frame->setProperty("role", "group");
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(16, 10, 16, 10);
  row->setSpacing(10);
  row->addWidget(label("lblProgram", "Program:", frame));
  SCLabel34 = label("SCLabel34", "", frame);
  // Reserves room for the program number, so that the bar beside it does not shift when the
  // counter goes from empty to a few digits.
  SCLabel34->setMinimumWidth(40);
  SCLabel34->setProperty("role", "programCounter");
  row->addWidget(SCLabel34);
  ProgressBar = new QProgressBar(frame);
  ProgressBar->setObjectName("ProgressBar");
  // A starting scale for the idle bar. During a run showProgress receives a maximum along with
  // each position.
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(false);
  ProgressBar->setFixedHeight(16);
  row->addWidget(ProgressBar, 1);
  return frame;
}

QWidget* TForm1::buildImportTab() {
  auto* content = new QWidget;
  QVBoxLayout* layout = pageLayout(content);
  addPageHeader(layout, "ImportTab", "Step 2: Run Conversion",
                "Select a project and run the conversion process", content);
  layout->addWidget(stepBanner("ImportTab", 2, content));
  layout->addSpacing(4);
  layout->addWidget(buildSelectProjectSection());
  layout->addWidget(buildProgressRow());
  layout->addStretch();
  SCButton7 = button("SCButton7", "<     &Back to Conversion rules", content);
  ProcessBtn = button("ProcessBtn", "&Run Conversion     >", content);
  ProcessBtn->setDefault(true);
  // The one page with a button on both sides: back on the left, run on the right.
  layout->addLayout(buttonRow(SCButton7, ProcessBtn));
  QWidget* page = scrolled(content, "ImportScrollBox");
  page->setObjectName("ImportTab");
  return page;
}

// Builds the controls that choose what the log tree shows and connects them to the log view. The
// lists are filled first and connected afterwards, because filling them emits index changes, and a
// redraw at that moment would come before buildLogTab has created the tree.
QWidget* TForm1::buildLogSelectors() {
  auto* frame = new QFrame;
  frame->setObjectName("LogSelectors");
  frame->setProperty("role", "group");
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(14, 10, 14, 10);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  // Returns each text as it is, so the lists are built in English, like the other captions.
  // Translation is a separate step of the window.
  const TextTranslator untranslated = [](const std::string& text) { return text; };
  grid->addWidget(label("lblViewRange", "View:", frame), 0, 0);
  cbViewRange = list("cbViewRange", ViewRangeItems(untranslated), frame);
  grid->addWidget(cbViewRange, 0, 1);
  grid->addWidget(label("lblGroupByRange", "Group by:", frame), 0, 2);
  cbGroupByRange = list("cbGroupByRange", GroupByRangeItems(untranslated), frame);
  // The position in this list is the value handed to the log view, and the screenshot program
  // selects entries by constants such as kLogViewByTasks. The order of the items is therefore part
  // of their meaning.
  grid->addWidget(cbGroupByRange, 0, 3);
  grid->addWidget(label("lblChangeRange", "Range on Change:", frame), 1, 0);
  cbChangeRange = list("cbChangeRange", PopulateChangeList(untranslated), frame);
  cbChangeRange->setMaxVisibleItems(15);
  // Takes the width from the minimum length of 30 characters set below and not from the longest
  // item, so that a long change description cannot push the panel wider than the column.
  cbChangeRange->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbChangeRange->setMinimumContentsLength(30);
  grid->addWidget(cbChangeRange, 1, 1, 1, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  auto* range = new QHBoxLayout;
  range->setSpacing(8);
  range->addWidget(label("lblRangeProgramsLogFrom", "From:", frame));
  edtRangeProgramsLogFrom = edit("edtRangeProgramsLogFrom", frame);
  range->addWidget(edtRangeProgramsLogFrom);
  range->addSpacing(8);
  range->addWidget(label("lblRangeProgramsLogTo", "To:", frame));
  edtRangeProgramsLogTo = edit("edtRangeProgramsLogTo", frame);
  range->addWidget(edtRangeProgramsLogTo);
  for (QLineEdit* e : {edtRangeProgramsLogFrom, edtRangeProgramsLogTo})
    e->setFixedWidth(kRangeEditWidth);
  auto* refresh = new QToolButton(frame);
  refresh->setObjectName("RefreshLogImage");
  // An auto-raised button shows the icon's active picture while the pointer is over it.
  QIcon refreshIcon(RefreshPicture(false));
  refreshIcon.addPixmap(RefreshPicture(true), QIcon::Active);
  refresh->setIcon(refreshIcon);
  refresh->setIconSize(RefreshPicture(false).size());
  refresh->setToolTip("Refresh");
  refresh->setAutoRaise(true);
  refresh->setCursor(Qt::PointingHandCursor);
  range->addSpacing(8);
  range->addWidget(refresh);
  range->addStretch();
  grid->addWidget(label("lblRangeProgramsLog", "Range Programs:", frame), 2, 0);
  grid->addLayout(range, 2, 1, 1, 3);

  // The view takes the new index first and answers whether the tree has to be shown again; on
  // false the tree stays as it is. The two lists below work in the same way.
  connect(cbViewRange, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (logView_->cbViewRangeChange(index)) showLogTree();
  });
  connect(cbGroupByRange, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (logView_->cbGroupByRangeChange(index)) showLogTree();
  });
  connect(cbChangeRange, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (logView_->cbChangeRangeChange(index)) showLogTree();
  });
  // Typing hands both texts to the view but does not redraw the tree, so a half-typed number
  // causes no rebuild. The tree follows when Refresh is clicked.
  auto rangeTyped = [this] {
    logView_->SetRangeTexts(edtRangeProgramsLogFrom->text().toStdString(),
                            edtRangeProgramsLogTo->text().toStdString());
  };
  connect(edtRangeProgramsLogFrom, &QLineEdit::textChanged, this, rangeTyped);
  connect(edtRangeProgramsLogTo, &QLineEdit::textChanged, this, rangeTyped);
  // The order matters: the view has to work out its content anew before the tree is shown from it.
  connect(refresh, &QToolButton::clicked, this, [this] {
    logView_->RefreshLogImageClick();
    showLogTree();
  });
  return frame;
}

// This page is not wrapped in a scroll area. The tree scrolls by itself and has the only stretch
// factor, so it takes the height that the header, selectors and button leave over.
QWidget* TForm1::buildLogTab() {
  auto* page = new QWidget;
  page->setObjectName("LogTab");
  QVBoxLayout* layout = pageLayout(page);
  addPageHeader(layout, "LogTab", "Step 3: View Log", "View and Export Conversion process log",
                page);
  layout->addWidget(stepBanner("LogTab", 3, page));
  layout->addSpacing(4);
  layout->addWidget(buildLogSelectors());
  LogTV = new QTreeView(page);
  LogTV->setObjectName("LogTV");
  LogTV->setSelectionMode(QAbstractItemView::ExtendedSelection);
  LogTV->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Lets the view measure one row and use its height for the rest, which keeps a long log quick to
  // lay out. It holds only while the rows are equally high, so wrapped or multi-line cells would
  // not fit.
  LogTV->setUniformRowHeights(true);
  LogTV->header()->setSectionsMovable(true);
  LogTV->header()->setStretchLastSection(true);
  // Dereferences logView_, so the view has to be created before buildWindow runs. The window is
  // the model's parent and deletes it; setModel does not take ownership.
  logModel_ = new LogTreeModel(*logView_, this);
  LogTV->setModel(logModel_);
  layout->addWidget(LogTV, 1);
  SCButton8 = button("SCButton8", "E&xit", page);
  layout->addLayout(buttonRow(nullptr, SCButton8));
  return page;
}

QWidget* TForm1::buildAboutTab() {
  auto* page = new QWidget;
  page->setObjectName("AboutTab");
  QVBoxLayout* layout = pageLayout(page);
  addPageHeader(layout, "AboutTab", "About", nullptr, page);
  layout->addSpacing(30);
  auto* card = new QFrame(page);
  card->setObjectName("AboutCard");
  card->setProperty("role", "group");
  auto* grid = new QGridLayout(card);
  grid->setContentsMargins(28, 24, 28, 24);
  grid->setHorizontalSpacing(14);
  grid->setVerticalSpacing(10);
  auto* icon = new QLabel(card);
  icon->setPixmap(ProgramIcon(72));
  // The icon spans the three rows of product, version and build. Top alignment keeps it level with
  // the product name.
  grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
  QLabel* product = label("lblAboutProduct", "Tavelin  for Orvanta", card);
  product->setProperty("role", "aboutProduct");
  grid->addWidget(product, 0, 1, 1, 2);
  grid->addWidget(label("lblVersionCaption", "Version:", card), 1, 1);
  // The version and build macros must expand to narrow strings, since label takes a const char*.
  grid->addWidget(label("lblVersion", TAVELIN_VERSION, card), 1, 2);
  grid->addWidget(label("lblBuildCaption", "Build:", card), 2, 1);
  grid->addWidget(label("lblBuild", TAVELIN_BUILD, card), 2, 2);
  grid->setColumnStretch(2, 1);
  layout->addWidget(card);
  layout->addStretch();
  return page;
}

// Puts the parts together from top to bottom. Banner, pages and footer are created without a
// parent and pass to the column or the stack when they are added.
void TForm1::buildWindow() {
  auto* background = new QWidget;
  background->setObjectName("Background");
  setCentralWidget(background);
  // The column keeps its width in the middle of the window and takes its whole height.
  auto* centre = new QHBoxLayout(background);
  centre->setContentsMargins(0, 0, 0, 0);
  centre->setSpacing(0);
  column_ = new QFrame(background);
  column_->setObjectName("MainColumn");
  column_->setFixedWidth(kColumnWidth);
  // Equal stretches on both sides share the spare width: a window 200 pixels wider than the column
  // leaves 100 on each side.
  centre->addStretch();
  centre->addWidget(column_);
  centre->addStretch();
  auto* layout = new QVBoxLayout(column_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buildBanner());
  PageControl = new QStackedWidget(column_);
  PageControl->setObjectName("PageControl");
  StartTab = buildStartTab();
  SettingsTab = buildSettingsTab();
  ImportTab = buildImportTab();
  LogTab = buildLogTab();
  AboutTab = buildAboutTab();
  // The order here fixes the page indices, from 0 for the start page to 4 for About. The first
  // page added becomes the current one, so the window opens on StartTab.
  for (QWidget* page : {StartTab, SettingsTab, ImportTab, LogTab, AboutTab})
    PageControl->addWidget(page);
  // The stack has the only stretch factor in the column. Banner and footer keep their fixed
  // heights, and extra window height goes to the page.
  layout->addWidget(PageControl, 1);
  layout->addWidget(buildFooter());
  setStyleSheet(WindowStyleSheet());
}

}  // namespace tavelin::gui
