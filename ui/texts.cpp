/*
 * Looks up a German key in a fixed table and returns the wording for the requested language. The
 * keys double as the German text, so a row stores German only where it should differ from the key
 * or have a fixed spelling. The scan is linear and stops at the first match.
 */
#include "ui/texts.h"

#include "os/system.h"

namespace sdf {
namespace {

// Key and English must not be null, since both are used without a check; only German may be.
struct TextRow {
  const char* Key;
  const char* German;  // nullptr: the caller's own text
  const char* English;
};

// Keys differ from each other under the case-insensitive comparison, so at most one row
// matches. A hex escape is cut off by a string break where a hex digit follows it.
constexpr TextRow kTexts[] = {
    {"Entschl\xFCssle", nullptr, "Decrypting"},
    {"Initialisierung...", nullptr, "Initializing..."},
    {"Keine g\xFCltige Zarazizozeved-Datei", nullptr, "Not a valid SDF-File"},
    {"SDF Fehler", nullptr, "SDF-Error"},
    {"Pr\xFC" "fsummenfehler",
     nullptr, "Checksum not valid"},
    {"Bitte etwas Geduld...", nullptr, "Please be patient..."},
    {"Fehler beim Entschl\xFCsseln!",
     "Fehler beim Entschl\xFCsseln! M\xF6glicherweise ist das Paket fehlerhaft \xFC"
     "bertragen worden",
     "An error occured during decryption!. May be SDF-File is corrupted"},
    {"Dateien entschl\xFCsselt", nullptr, "Files decrypted"},
    {"Hinweis", nullptr, "Hint"},
    {"Dekomprimiere ", nullptr, "Decompressing "},
    {"Falsches Format", nullptr, "Wrong file format"},
    {"Die Datei ist besch\xE4" "digt oder unvollst\xE4ndig. Bitte laden Sie sie noch einmal herunter.",
     nullptr, "The file is damaged or incomplete. Please download it again."},
    {"Dieses Programm enth\xE4lt keine Dateien.", nullptr, "This program holds no files."},
    {"Installation", "Installationsmodus", "Setup mode"},
    {"Sie m\xFCssen ein Passwort eingeben!", nullptr, "You must enter a password!"},
    {"Passwort:", "Passworteingabe", "Password"},
    {"Zielverzeichnis", "Zielverzeichnis", "Destination"},
    {"OK", nullptr, "OK"},
    {"Turbo", "Turbo", "Turbo"},
    {"Beenden", "Beenden", "Exit"},
    {"Abbruch", "Abbruch", "Cancel"},
};

}  // namespace

std::string TranslateText(std::uint8_t languageIndex, const std::string& key) {
  for (const TextRow& row : kTexts) {
    if (!os::TextEqualsIgnoreCase(key, row.Key)) continue;
    // The caller's letter case survives where German is null: "ok" stays "ok", but "turbo" becomes
    // "Turbo".
    if (languageIndex == LanguageGerman) return row.German ? row.German : key;
    if (languageIndex == LanguageEnglish) return row.English;
    // Reached only for a known key with a language that is neither German nor English.
    return {};
  }
  // The language plays no part here, so an unknown text is shown as written even for an index that
  // blanks known ones.
  return key;
}

}  // namespace sdf
