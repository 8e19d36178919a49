// Loading the project's files into the repository, as the driver and `tavelin inspect` do.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "conversion/run.h"
#include "xml/document.h"

namespace tavelin {

// Models.xml and DataSources.xml into the project-wide tables. False when the run must end.
bool LoadProjectWideTables(ConversionRun& run);
// Progs.xml, or nothing (the message is shown) when it is missing or does not parse.
std::unique_ptr<xml::Document> LoadOutline(ConversionRun& run);
// Why a file of the project may not be read although it is there: it is a link leading out
// of the source folder. Nothing when it may be read.
std::optional<xml::ReadError> RefusedProjectFile(const ConversionRun& run,
                                                 const std::filesystem::path& path);
// Shows why a file of the project was not read, with the system's reason where there is one.
void ReportUnreadableFile(ConversionRun& run, const xml::ReadError& error);
// A program file, or nothing after showing " - XML structure invalid!" or why it was not read.
std::unique_ptr<xml::Document> LoadProgramDocument(ConversionRun& run,
                                                   const std::filesystem::path& path);
// Shows that a program file does not parse, and where.
void ReportInvalidProgramFile(ConversionRun& run, const std::filesystem::path& path,
                              const xml::ParseError& error);
// Why a program file was not read, for its listing: the system's reason, or where and why it
// does not parse ("XML structure invalid, line 3: …").
std::string UnreadProgramReason(const xml::ParseError& error);
// Empties what belongs to one program before it is read.
void StartProgram(ConversionRun& run, int programCount);
// Reads every child of ProgramsRepository; returns the last one read.
xml::Node ReadProgramElements(ConversionRun& run, xml::Node programsRepository);
void FinishReadingProgram(ConversionRun& run);
// Reads an export file's models, data sources and programs, converting the Record Main of
// every task as it goes.
void ReadAndConvertExport(ConversionRun& run, xml::Node root);

}  // namespace tavelin
