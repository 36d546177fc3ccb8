// The sentences of the layout notes.
#include "wavefile/layout_note.h"

#include "wavefile/wave_text.h"

namespace wavefile {

// Words a layout note as a German sentence and sorts the kinds into two groups. The group test
// compares positions in the enum: kinds declared up to and including LengthNotInDs64 give true, so
// inserting or reordering kinds can change the answer. What stated, held and at mean depends on
// the kind, so code that fills a note must match the sentence chosen here.
bool ShownWhenRead(LayoutNote::Kind kind) {
  return kind <= LayoutNote::Kind::LengthNotInDs64;
}

std::string LayoutNoteText(const LayoutNote& note) {
  using Kind = LayoutNote::Kind;
  const std::string stated = std::to_string(note.stated);
  const std::string held = std::to_string(note.held);
  const std::string chunk = "\"" + ChunkIdToText(note.id) + "\"";
  switch (note.kind) {
    case Kind::Ds64Missing:
      return "Der Abschnitt \"ds64\" mit den 64-Bit-Längen fehlt.";
    case Kind::Ds64Cut:
      return "Der Abschnitt \"ds64\" ist unvollständig: " + held + " von " + stated + " Bytes.";
    case Kind::Ds64TableCut:
      return "Die Tabelle in \"ds64\" nennt " + stated + " Längen, die Datei enthält " + held +
             " davon.";
    case Kind::Ds64PastEnd:
      return "Der Abschnitt \"ds64\" ist laut Kopf " + stated + " Bytes lang, die Datei enthält " +
             held + " davon.";
    case Kind::DataPastEnd:
      return "\"ds64\" gibt " + stated + " Bytes Samples an, die Datei enthält " + held + " davon.";
    case Kind::LengthNotInDs64:
      return "Die Länge des Abschnitts " + chunk +
             " steht nicht in \"ds64\"; was dahinter liegt, wird nicht gelesen.";
    case Kind::ChunkCut:
      return "Der " + chunk + "-Chunk reicht über das Dateiende hinaus: " + held + " von " +
             stated + " Bytes vorhanden.";
    case Kind::DataLengthUnset:
      return "Der \"data\"-Chunk nennt keine Länge; als Samples gilt alles bis zum Dateiende: " +
             held + " Bytes.";
    case Kind::SecondData:
      return "Ein zweiter \"data\"-Chunk (" + stated + " Bytes bei Byte " +
             std::to_string(note.at) + ") wird übergangen; die Samples sind die des ersten.";
    case Kind::PadMissing:
      return "Dem " + chunk + "-Chunk ungerader Länge fehlt das Füllbyte.";
    case Kind::TrailingBytes:
      // Here stated is no length but a flag: any value other than 0 adds the remark about leading
      // zeros.
      return held + " Bytes ab Byte " + std::to_string(note.at) + " bilden keinen Chunk" +
             (note.stated != 0 ? " (sie beginnen mit Nullen, wie hinter einer abgebrochenen "
                                 "Aufnahme in einer vorab angelegten Datei)"
                               : "") +
             " und werden nicht gelesen.";
    case Kind::RiffEndBefore:
      // Held counts only the bytes after the stated end: 1000 and 24 describe a file of 1024
      // bytes. In RiffEndPast it is the whole file's length.
      return "Laut RIFF-Kopf endet die Datei bei Byte " + stated + "; dahinter stehen noch " +
             held + " Bytes.";
    case Kind::RiffEndPast:
      return "Laut RIFF-Kopf ist die Datei " + stated + " Bytes lang, sie hat aber nur " + held +
             " Bytes.";
  }
  // Reached only by a value that matches no case; the note's text is then empty.
  return {};
}

}  // namespace wavefile
