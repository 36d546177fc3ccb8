// The "nicht übernommen" message of split, strip and extraction.
#include "wavefile/not_taken.h"

#include "platform/message_sink.h"

namespace {

std::string Counted(unsigned count, const std::string& one, const std::string& more) {
  return std::to_string(count) + " " + (count == 1 ? one : more);
}

std::string Joined(const std::vector<std::string>& items, const std::string& between) {
  std::string text;
  // Whether a separator is due is told by the text so far, so empty items at the front leave none
  // behind.
  for (const std::string& item : items) text += (text.empty() ? "" : between) + item;
  return text;
}

// The outputs lie beside their source: the name says enough.
std::string WithoutFolder(const std::string& path) {
  // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0: the whole name is kept.
  return path.substr(path.find_last_of('\\') + 1);
}

}  // namespace

std::vector<std::string> NotTakenItems(const ChainNotes& notes, bool endsCutOff) {
  std::vector<std::string> items = notes.leftOut;
  if (endsCutOff && notes.cuesBefore > 0)
    items.push_back(Counted(notes.cuesBefore, "Marker", "Marker") + " im abgeschnittenen Anfang");
  if (endsCutOff && notes.cuesAfter > 0)
    items.push_back(Counted(notes.cuesAfter, "Marker", "Marker") + " im abgeschnittenen Ende");
  if (endsCutOff && notes.loopsOutside > 0)
    items.push_back(Counted(notes.loopsOutside, "smpl-Schleife", "smpl-Schleifen") +
                    " im abgeschnittenen Teil");
  // Named whatever endsCutOff says: a loop cut in two is not whole in a split part either.
  if (notes.loopsClipped > 0)
    items.push_back(Counted(notes.loopsClipped, "smpl-Schleife", "smpl-Schleifen") +
                    " nur zum Teil (gekürzt)");
  return items;
}

void ShowNotTaken(const std::vector<OutputNotTaken>& outputs) {
  // Lines of names that share their items, in the order of the outputs.
  std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> lines;
  for (const OutputNotTaken& output : outputs) {
    if (output.items.empty()) continue;
    // Items match only with the same wording in the same order; a linear search keeps the lines in
    // order of first appearance.
    auto line = lines.begin();
    while (line != lines.end() && line->second != output.items) ++line;
    if (line == lines.end())
      lines.push_back({{WithoutFolder(output.name)}, output.items});
    else
      line->first.push_back(WithoutFolder(output.name));
  }
  // Also guards lines.front() below, which needs at least one line.
  if (lines.empty()) return;
  // Outputs that took everything have no line but count in outputs.size(). With three outputs, two
  // of them sharing their items, one line holds 2 names of 3, so the names are given; only when
  // all three share it are they left out.
  const bool named = lines.size() > 1 || lines.front().first.size() < outputs.size();
  std::string text;
  for (const auto& [names, items] : lines) {
    const std::string where = named ? "in " + Joined(names, ", ") : "";
    // Text is empty only on the first pass, so the heading stands once and later lines begin with
    // their names.
    if (text.empty())
      text = "Nicht übernommen" + (named ? " " + where : "") + ": ";
    else
      text += "\r" + where + ": ";
    text += Joined(items, ", ");
  }
  platform::Messages().ShowMessage(text);
}
