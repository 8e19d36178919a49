// The texts of the messages and questions the run shows, in one place. Each is the key of its
// translation and is shown whole; the file, line and reason it is about travel beside it.
#pragma once

namespace tavelin::messages {

// Checks of the run command.
inline constexpr const char* kIncorrectFilename = "Incorrect filename!";
inline constexpr const char* kProjectFileInvalid = "Project file seems invalid.";
inline constexpr const char* kProjectNameMissing = "Project name must be defined";
inline constexpr const char* kProjectNameTooLong =
    "Destination project name is limited to 30 characters";
inline constexpr const char* kProjectNameNotPlain =
    "Destination project name must not contain a path separator";
inline constexpr const char* kLocationMissing = "Location of destination project must be defined";
inline constexpr const char* kLocationOverlapsSource =
    "Location of destination project must not be the source project's folder, lie inside it "
    "or contain it";
inline constexpr const char* kOverwriteQuestion = "Folder already exists. Continue with overwrite?";
inline constexpr const char* kConfirmationCaption = "Confirmation";
inline constexpr const char* kDeleteFailed =
    "A problem occured while trying to delete Location. Check if Location is not locked.";
inline constexpr const char* kCreateFailed = "Location folder can not be created.";
inline constexpr const char* kFreeSpaceLow = "Destination disk free space is too low.";
inline constexpr const char* kWarningCaption = "Warning";
inline constexpr const char* kProjectInUse = "The project is being converted by another run.";
inline constexpr const char* kDestinationInUse = "Location is being written by another run.";

// Opening the project and copying it to a destination.
inline constexpr const char* kSourceFilesMissing = "Source files are missing.";
inline constexpr const char* kFoldersOutsideProject =
    "The project's source and exports folders must lie inside its folder to be copied to a "
    "destination project.";
inline constexpr const char* kCopyFailed =
    "Error occured while copying project files to destination folder.";
inline constexpr const char* kProjectWideFileMissing =
    "Project file is missing; the conversion goes on without it.";
inline constexpr const char* kNoProgramsListed = "The program outline lists no programs.";

// Reading and saving program files.
inline constexpr const char* kXmlStructureInvalid = "XML structure invalid!";
inline constexpr const char* kProgramIdNotPlain = "Program id is not a plain file name:";
inline constexpr const char* kNoProgramsRepository =
    "Program file holds no ProgramsRepository element.";
inline constexpr const char* kFileLocked = "File is locked.";
inline constexpr const char* kFileNotWritable = "File cannot be written:";
inline constexpr const char* kTargetMayBeLocked = "The target file may already be locked.";
inline constexpr const char* kDiskFull = "Disk full!";
inline constexpr const char* kErrorCreatingFile = "Error creating file!";

}  // namespace tavelin::messages
