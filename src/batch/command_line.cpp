// Parsing the command line of sonivue-batch.
#include "batch/command_line.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace batch {

namespace {

// Digits only, and the whole text must be used up: "12a", "-1" and " 5" are refused, as is
// 18446744073709551616, which no longer fits in 64 bits. Leading zeros are fine, so "007" is 7.
std::optional<std::uint64_t> WholeNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Decimal seconds such as "1.5" or "30"; no sign, no exponent.
std::optional<double> DecimalSeconds(const std::string& text) {
  // from_chars alone would also take forms such as "1e3", "inf" or "-2"; these checks leave only
  // digits with at most one point between them. It ignores the locale, so the point is the decimal
  // sign on a German system too.
  if (text.empty() || text.front() == '.' || text.back() == '.') return std::nullopt;
  if (text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
  if (text.find('.') != text.rfind('.')) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "mm:ss", "hh:mm:ss", each with decimal seconds; minutes and seconds below 60 after the
// first field.
std::optional<double> ClockTime(const std::string& text) {
  // Cuts the text at each colon. After the last one, find returns npos and substr takes the rest,
  // so there is always at least one field, and an empty one, as in "1::30", is refused by the
  // number parsers.
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    fields.push_back(text.substr(start, colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  // A text without a colon is no clock time; ParseSplitPosition has dealt with plain numbers and
  // the "s" form before.
  if (fields.size() < 2 || fields.size() > 3) return std::nullopt;
  const std::optional<double> seconds = DecimalSeconds(fields.back());
  if (!seconds || *seconds >= 60) return std::nullopt;
  double total = *seconds;
  double unit = 60;
  // Runs from the field before the seconds back to the first, with unit going from 60 to 3600:
  // "00:01:30.5" is 30.5 + 1 * 60 + 0 * 3600 = 90.5. Only the first field may reach 60 or more, so
  // "75:00" is 4500 seconds but "1:75:00" is refused.
  for (std::size_t i = fields.size() - 1; i-- > 0;) {
    const std::optional<std::uint64_t> value = WholeNumber(fields[i]);
    if (!value || (i > 0 && *value >= 60)) return std::nullopt;
    total += static_cast<double>(*value) * unit;
    unit *= 60;
  }
  return total;
}

// Names must match exactly, in lower case.
std::optional<Command> CommandNamed(const std::string& name) {
  if (name == "report") return Command::Report;
  if (name == "strip") return Command::Strip;
  if (name == "split") return Command::Split;
  if (name == "extract") return Command::Extract;
  return std::nullopt;
}

// Leaves options empty, so a result never carries both an error and options to run with.
ParsedCommandLine Failure(std::string error) {
  ParsedCommandLine parsed;
  parsed.error = std::move(error);
  return parsed;
}

}  // namespace

// The order decides the meaning: a bare whole number is a frame, so "30" is frame 30 and only
// "30s" is half a minute. A text that ends in "s" is never tried as a clock time, so "1:30s" is
// refused.
std::optional<SplitPosition> ParseSplitPosition(const std::string& text) {
  if (const std::optional<std::uint64_t> frame = WholeNumber(text)) return FramePosition{*frame};
  if (text.size() > 1 && text.back() == 's') {
    if (const std::optional<double> seconds = DecimalSeconds(text.substr(0, text.size() - 1)))
      return TimePosition{*seconds};
    return std::nullopt;
  }
  if (const std::optional<double> seconds = ClockTime(text)) return TimePosition{*seconds};
  return std::nullopt;
}

// A frame is returned as given, whatever the rate; only a time depends on it, so 1.5 s is frame
// 72000 at 48000 Hz and 66150 at 44100 Hz.
std::optional<std::uint64_t> FrameAt(const SplitPosition& position, std::uint32_t rate) {
  if (const auto* frame = std::get_if<FramePosition>(&position)) return frame->frame;
  const double seconds = std::get<TimePosition>(position).seconds;
  // A small allowance, so that 1.1 s at 44100 Hz is frame 48510 and not 48509.
  const double frames = std::floor(seconds * rate + 1e-6);
  // As a double the limit is exactly 2^64, and converting anything from there on would be
  // undefined. Written as a negation, the test also turns away a NaN.
  if (!(frames < 18446744073709551615.0)) return std::nullopt;
  return static_cast<std::uint64_t>(frames);
}

// Expects the arguments without the program's name, so the first is the command. The result holds
// one of four things: options, an error, help or version. Parsing stops at the first error or
// request for help or version, so whichever comes first on the line wins.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return Failure("Es fehlt der Befehl (report, strip, split oder extract).");
  if (arguments[0] == "-h" || arguments[0] == "--help") {
    ParsedCommandLine parsed;
    parsed.help = true;
    return parsed;
  }
  if (arguments[0] == "--version") {
    ParsedCommandLine parsed;
    parsed.version = true;
    return parsed;
  }
  const std::optional<Command> command = CommandNamed(arguments[0]);
  if (!command) return Failure("Unbekannter Befehl \"" + arguments[0] + "\".");
  Options options;
  options.command = *command;
  bool onlyPaths = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    // A lone "-" and an empty argument count as paths, and after "--" everything does, which lets
    // a file name begin with a dash.
    if (onlyPaths || arguments[i].empty() || arguments[i][0] != '-' || arguments[i] == "-") {
      options.paths.push_back(arguments[i]);
      continue;
    }
    // "--jobs=4" is "--jobs 4"; an option without a value refuses one given so.
    std::string argument = arguments[i];
    // Only long options are split at "=", so "-r=1" stays whole and is refused as unknown.
    // "--jobs=" attaches an empty value, which the number check then refuses.
    std::optional<std::string> attached;
    if (const std::size_t equals = argument.find('=');
        argument.starts_with("--") && equals != std::string::npos) {
      attached = argument.substr(equals + 1);
      argument.resize(equals);
    }
    // Advancing i uses up the next argument, so the loop does not read it again as a path. It is
    // taken even if it starts with a dash: in "--jobs -r" the "-r" is the value and fails as a
    // number.
    auto value = [&]() -> std::optional<std::string> {
      if (attached) return std::exchange(attached, std::nullopt);
      if (i + 1 >= arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    const bool takesValue = argument == "--jobs" || argument == "--at";
    // A new option has to be entered in takesValue or here as well as in the chain below;
    // otherwise its "=" form is reported as an unknown option.
    const bool flag = argument == "--recursive" || argument == "--csv" || argument == "--csv-de" ||
                      argument == "--replace" || argument == "--help" || argument == "--version";
    if (attached && flag) {
      return Failure("Die Option \"" + argument + "\" nimmt keinen Wert.");
    } else if (attached && !takesValue) {
      return Failure("Die Option \"" + arguments[i] + "\" gibt es für \"" + arguments[0] +
                     "\" nicht.");
    } else if (argument == "--") {
      onlyPaths = true;
    } else if (argument == "-h" || argument == "--help") {
      ParsedCommandLine parsed;
      parsed.help = true;
      return parsed;
    } else if (argument == "-r" || argument == "--recursive") {
      options.recursive = true;
    } else if (argument == "--version") {
      ParsedCommandLine parsed;
      parsed.version = true;
      return parsed;
    } else if (argument == "--csv" && options.command == Command::Report) {
      // The command is part of the condition, so the option falls through to the last branch for
      // other commands. Of --csv and --csv-de the later one counts.
      options.report = ReportFormat::Csv;
    } else if (argument == "--csv-de" && options.command == Command::Report) {
      options.report = ReportFormat::GermanCsv;
    } else if (argument == "--replace" && options.command != Command::Report) {
      options.replace = true;
    } else if (argument == "--jobs" && options.command != Command::Report) {
      const std::optional<std::string> text = value();
      const std::optional<std::uint64_t> jobs = text ? WholeNumber(*text) : std::nullopt;
      // 0 is refused because Options uses it for "one per core", which is what leaving out --jobs
      // means.
      if (!jobs || *jobs == 0 || *jobs > 1024)
        return Failure("--jobs braucht eine Zahl von 1 bis 1024.");
      options.jobs = static_cast<unsigned>(*jobs);
    } else if (argument == "--at" && options.command == Command::Split) {
      const std::optional<std::string> text = value();
      // The rate is not known yet, so a time stays a time here; FrameAt turns it into a frame for
      // each file.
      options.at = text ? ParseSplitPosition(*text) : std::nullopt;
      if (!options.at)
        return Failure(
            "--at braucht ein Frame (48000) oder eine Zeit (1.5s, 01:30 oder 00:01:30.5).");
    } else {
      return Failure("Die Option \"" + argument + "\" gibt es für \"" + arguments[0] + "\" nicht.");
    }
  }
  // Checked only after the loop, because --at may stand anywhere among the paths.
  if (options.command == Command::Split && !options.at)
    return Failure("split braucht --at mit einem Frame oder einer Zeit.");
  if (options.paths.empty()) return Failure("Es fehlen Dateien oder Ordner.");
  ParsedCommandLine parsed;
  parsed.options = std::move(options);
  return parsed;
}

// Written by hand beside the parser: a change to an option, its value forms or the commands that
// accept it has to be made here too.
std::string UsageText() {
  return "Aufruf:\n"
         "  sonivue-batch report [-r] [--csv|--csv-de] PFAD...\n"
         "  sonivue-batch strip [-r] [--jobs N] [--replace] PFAD...\n"
         "  sonivue-batch split --at FRAME|ZEIT [-r] [--jobs N] [--replace] PFAD...\n"
         "  sonivue-batch extract [-r] [--jobs N] [--replace] PFAD...\n"
         "  sonivue-batch --version\n"
         "\n"
         "  report   eine JSON-Zeile je Datei\n"
         "  strip    schneidet die Stille am Anfang und am Ende ab (Sicherung: *_OLD.wav)\n"
         "  split    teilt jede Datei an der Stelle in *_1.wav und *_2.wav\n"
         "  extract  schreibt jeden Kanal einer Mehrkanal-Datei in eine Mono-Datei\n"
         "\n"
         "  -r         Ordner mit allen Unterordnern\n"
         "  --csv      eine CSV-Zeile je Datei statt JSON\n"
         "  --csv-de   CSV für eine deutsche Tabellenkalkulation (\";\", Dezimalkomma, BOM)\n"
         "  --jobs N   N Dateien zugleich (sonst so viele wie Prozessorkerne)\n"
         "  --replace  vorhandene Ausgabedateien ersetzen (sie gehen in den Papierkorb)\n"
         "  --at       Frame (48000) oder Zeit (1.5s, 01:30, 00:01:30.5)\n"
         "  Ein Wert kann auch mit \"=\" folgen: --jobs=4, --at=1.5s.\n"
         "\n"
         "Rückgabewert: 0 alle Dateien bearbeitet, 1 mindestens eine nicht, 2 falscher Aufruf,\n"
         "130 nach Strg+C, 143 nach SIGTERM.\n";
}

// SONIVUE_VERSION must be defined as a string literal, since it is joined to its neighbours at
// compile time.
std::string VersionText() {
  return "sonivue-batch " SONIVUE_VERSION "\n";
}

}  // namespace batch
