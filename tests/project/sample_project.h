// Small Orvanta projects written into a test folder: a descriptor, its source folder with the
// project-wide files, and a program outline.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tavelin::testing {

// Creates the missing folders first, because an output stream does not create them. Binary mode
// keeps each "\n" as one byte on every platform. An existing file is replaced, and the temporary
// stream closes at the end of its statement, so the text can be read back at once.
inline void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A file that cannot be opened gives the same empty string as an empty file.
inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The arguments go into the attributes unescaped, so they must not contain characters such as & or
// a double quote.
inline std::string DescriptorXml(const std::string& projectName,
                                 const std::string& sourceDirectory = "Source",
                                 const std::string& exportsDirectory = "Exports") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Orvanta><Project>"
         "<SourceDirectory val=\"" +
         sourceDirectory +
         "\"/>"
         "<ExportsDirectory val=\"" +
         exportsDirectory +
         "\"/>"
         "<ProjectName val=\"" +
         projectName +
         "\"/>"
         "</Project></Orvanta>\n";
}

inline std::string OutlineXml(int programCount) {
  std::string xml = "<Application><ProgramsRepositoryOutLine><Programs>";
  // Ids count in tens: a count of 2 gives 10 and 20, and 0 leaves the list empty.
  for (int i = 1; i <= programCount; ++i) xml += "<Program id=\"" + std::to_string(i * 10) + "\"/>";
  return xml + "</Programs></ProgramsRepositoryOutLine></Application>";
}

// The project-wide files a sample project carries (Helps.xml is left out on purpose).
inline const std::vector<std::string>& SampleProjectWideFiles() {
  static const std::vector<std::string> files = {
      "Comps.xml",          "DataSources.xml", "DataSourcesIndex.xml", "Menus.xml", "Models.xml",
      "ProgramHeaders.xml", "Progs.xml",       "ProjProps.xml",        "Rights.xml"};
  return files;
}

// Writes parent/name/name.ovp with a source folder "Source"; returns the descriptor path.
inline std::filesystem::path WriteSampleProject(const std::filesystem::path& parent,
                                                const std::string& name, int programCount = 2) {
  std::filesystem::path folder = parent / name;
  std::filesystem::path source = folder / "Source";
  WriteText(folder / (name + ".ovp"), DescriptorXml(name));
  // Dropping the four characters of ".xml" gives the element name, so Menus.xml holds an empty
  // Menus element.
  for (const std::string& file : SampleProjectWideFiles())
    WriteText(source / file,
              "<Application><" + file.substr(0, file.size() - 4) + "/></Application>");
  // Must follow the loop, which has already written a placeholder under this name and would
  // otherwise overwrite the outline.
  WriteText(source / "Progs.xml", OutlineXml(programCount));
  WriteText(source / "ProjProps.xml",
            "<Application><ProjectProperties><ProjectData><ProjectName val=\"" + name +
                "\"/><Other val=\"1\"/></ProjectData></ProjectProperties></Application>");
  // Uses the same numbering as OutlineXml, so each listed id has its file, such as Prg_10.xml.
  for (int i = 1; i <= programCount; ++i)
    WriteText(source / ("Prg_" + std::to_string(i * 10) + ".xml"), "<Application/>");
  return folder / (name + ".ovp");
}

}  // namespace tavelin::testing
