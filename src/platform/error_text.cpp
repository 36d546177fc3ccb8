// Our German texts for the system error numbers and the file status codes the program
// reports, in the form the system gives them: one sentence and a line break.
#include "platform/error_text.h"

#include <map>

namespace platform {

// Turns an error number into a German sentence through one fixed table and hands it out in two
// forms. SysErrorSentence builds its text from SysErrorMessage, so both forms share the same
// wording and the same fallback for numbers the table lacks.
std::string SysErrorMessage(int code) {
  // Built once, on the first call, and only read after that, so concurrent callers need no lock.
  // The entries carry no line break of their own; the return below adds it, and a new entry should
  // follow suit.
  static const std::map<int, std::string> kTexts = {
      {0, "Der Vorgang wurde erfolgreich beendet."},
      {1, "Diese Funktion ist hier nicht möglich."},
      {2, "Die Datei wurde nicht gefunden."},
      {3, "Der Pfad wurde nicht gefunden."},
      {4, "Es sind zu viele Dateien gleichzeitig geöffnet."},
      {5, "Der Zugriff wurde verweigert."},
      {6, "Die Kennung der Datei ist ungültig."},
      {8, "Für diesen Vorgang ist nicht genug Arbeitsspeicher frei."},
      {15, "Das Laufwerk wurde nicht gefunden."},
      {17, "Die Datei kann nicht auf ein anderes Laufwerk verschoben werden."},
      {19, "Der Datenträger ist schreibgeschützt."},
      {21, "Das Laufwerk ist nicht bereit."},
      {31, "Ein Gerät des Systems arbeitet nicht richtig."},
      {32, "Die Datei wird gerade von einem anderen Programm benutzt."},
      {39, "Der Datenträger ist voll."},
      {80, "Eine Datei mit diesem Namen ist schon vorhanden."},
      {87, "Ein übergebener Wert ist ungültig."},
      {100, "Dateiende erreicht: es wurden weniger Bytes gelesen als angefordert."},
      {101,
       "Es konnten nicht alle Bytes geschrieben werden; der Datenträger ist "
       "vermutlich voll."},
      {103, "Datei nicht geöffnet."},
      {112, "Auf dem Datenträger ist nicht mehr genug Platz frei."},
      {123, "Der Name der Datei, des Ordners oder des Datenträgers ist nicht zulässig."},
      {145, "Der Ordner ist nicht leer."},
      {183, "Die Datei kann nicht angelegt werden, weil es sie schon gibt."},
      {206, "Der Name oder die Endung der Datei ist zu lang."},
      {222,
       "Das ist keine gewöhnliche Datei (sondern eine benannte Pipe, ein Gerät oder ein "
       "Socket); sie wird nicht geöffnet."},
      {223, "Die Datei ist zu groß für dieses Dateisystem."},
      {1117, "Beim Zugriff auf das Gerät trat ein Ein-/Ausgabefehler auf."},
  };
  // A lookup with find leaves the table as it is, and a number without an entry falls through to
  // the text below.
  const auto found = kTexts.find(code);
  if (found != kTexts.end()) return found->second + "\r\n";
  // The number stays in the text so that a report can still be traced: 5000 gives "Unbekannter
  // Fehler (Nummer 5000)." and the line break.
  return "Unbekannter Fehler (Nummer " + std::to_string(code) + ").\r\n";
}

std::string SysErrorSentence(int code) {
  // Strips every trailing CR and LF, in whatever order they come; the test for an empty text keeps
  // back() valid.
  std::string text = SysErrorMessage(code);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace platform
