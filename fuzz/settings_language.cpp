// The settings store and the language file. The input is a settings file, then (after a
// separator line) a language file. The settings read from any file are saved and read back
// unchanged; every line of any language file translates without fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "shell/settings.h"
#include "shell/settings_store.h"
#include "shell/translation.h"

using namespace tavelin;

namespace {

constexpr const char* kSettingNames[] = {
    "ImportFileName",
    "GlobalZoomEventName",
    "AddNextFieldToZoomAfter",
    "AddNextFieldToZoomBefore",
    "ZoomHandlerPropagate",
    "ConvertCombineInto",
    "ConvertVerifyErrorInto",
    "FixBlankControlNames",
    "RemoveNonExecutedOperations",
    "ChangeTheProgramsLastUpdateDate",
    "SortEventHandlers",
    "DeleteEmptyHandlers",
    "ConvertEmptyForms",
};

void expectSameSettings(const ConversionSettings& a, const ConversionSettings& b) {
  for (const char* name : kSettingNames) {
    const auto before = StoredSettingValue(a, name);
    if (!before) fuzz::Finding(std::string("no setting named ") + name);
    if (before != StoredSettingValue(b, name))
      fuzz::Finding(std::string("the setting ") + name + " changes when saved and read back");
  }
}

void settingsRoundTrip(std::string_view content) {
  const fuzz::PrivateFolder& folder = fuzz::ProcessFolder();
  SettingsStore store(folder.Write("settings", content), nullptr);
  const ConversionSettings read = LoadStartSettings(store);
  SaveUserSettings(store, read);
  expectSameSettings(read, LoadStartSettings(store));

  // The command line's NAME=VALUE form, one line at a time.
  ConversionSettings assigned;
  std::string_view rest = content;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    ApplyStoredSetting(assigned, rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
}

void translateEveryLine(std::string_view content) {
  const Translator translator = Translator::FromFileContent(content);
  for (const std::string& line : translator.LanguageLines()) translator.TranslateText(line);
  const std::string absent = "\x01 a text of no language file";
  if (translator.TranslateText(absent) != absent) fuzz::Finding("an unknown text is translated");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  settingsRoundTrip(input.Part(fuzz::kFileSeparator));
  translateEveryLine(input.Rest());
  return 0;
}
