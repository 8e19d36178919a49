/*
 * Fixes the plain text report of a run character by character. Program status lines come first,
 * then a blank line, then the log entries as indented messages under a heading for their task.
 */
#include "log/log_text.h"

#include <gtest/gtest.h>

#include "log/log_fixture.h"

using namespace tavelin;

namespace {

// Both entries of task 3 share one heading, while 3.1 is a task of its own and gets another.
TEST(LogText, RendersStatusThenTheLogGroupedByTask) {
  EXPECT_EQ(RenderRunLogText(tavelin::testing::SampleLog(),
                             {tavelin::testing::StatusRow(3, "Kunden", true),
                              tavelin::testing::StatusRow(4, "顧客", false)}),
            "3 Kunden  Converted\n"
            "4 顧客  No changes\n"
            "\n"
            "1  Main\n"
            "    A Global Zoom event has been created in the Main Program   Event #5: gZoom\n"
            "3  Kunden\n"
            "    New Handler created:   Control Verification on ctlA\n"
            "    Unreachable operation was removed   Operation #12:   Update\n"
            "3.1  Kunden Übersicht\n"
            "    New Control name   Form #1:  Variable: B  New name: ctlB\n"
            "4.2  顧客マスター\n"
            "    Unreachable operation was removed   Operation #3:   Block\n");
}

TEST(LogText, LeavesOutAnEmptyPart) {
  EXPECT_EQ(RenderRunLogText({}, {tavelin::testing::StatusRow(2, "Artikel", false)}),
            "2 Artikel  No changes\n");
  // The blank separator line goes with the missing part. The two spaces after the task number stay
  // even when the name is empty, and code 1 without details yields the fallback message.
  EXPECT_EQ(RenderRunLogText({tavelin::testing::LogEntry(1, 2, 0, "2", "", "")}, {}),
            "2  \n    Undefined Error.\n");
  EXPECT_EQ(RenderRunLogText({}, {}), "");
}

// The number is the program's position in the project, which need not match its file's id: the
// file stands beside it, unless the program is named by its file anyway.
TEST(LogText, NamesEachProgramsFileBesideItsNumber) {
  TLogData entry =
      tavelin::testing::LogEntry(6, 49, 1, "49.1", "Orders", "   Operation #3:   Block");
  entry.ProgramFile = "Prg_12.xml";
  TLogData_ViewBy read = tavelin::testing::StatusRow(49, "Orders", true);
  read.ProgramFile = "Prg_12.xml";
  TLogData_ViewBy unread = tavelin::testing::StatusRow(50, "Prg_13.xml", false);
  unread.ProgramFile = "Prg_13.xml";
  // The status text is printed as it stands, not derived from Converted, which would give "No
  // changes" here.
  unread.StatusText = "Not converted: run interrupted";
  EXPECT_EQ(RenderRunLogText({entry}, {read, unread}),
            "49 (Prg_12.xml) Orders  Converted\n"
            "50 Prg_13.xml  Not converted: run interrupted\n"
            "\n"
            "49.1 (Prg_12.xml)  Orders\n"
            "    Unreachable operation was removed   Operation #3:   Block\n");
}

}  // namespace
