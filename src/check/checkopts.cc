// Reading trellox-check's command line. No option acts while it is read:
// the settings are only gathered, so that a wrong command line changes
// nothing and the reader can be tested on its own.
#include "check/checkopts.h"

#include <cstddef>
#include <string_view>

namespace {

struct option {
  const char* name;  // the long name
  char letter;       // the short name, or 0
  bool value;        // takes a value
};

constexpr option options[] = {
    {"level", 'L', true}, {"extensions", 'E', true}, {"format", 0, true},
    {"help", 'h', false}, {"version", 0, false},  // no two begin alike
};

// The option a long name names: the one it spells out, else the only one
// it begins. Sets error when it names none or several.
const option* findlong(std::string_view name, std::string& error) {
  const option* found = nullptr;
  int starts = 0;
  for (const option& o : options) {
    std::string_view full = o.name;
    if (full == name) return &o;
    if (full.starts_with(name)) {
      found = &o;
      ++starts;
    }
  }
  if (starts == 1) return found;
  error = "option '--" + std::string(name) + (starts == 0 ? "' is not known" : "' is ambiguous");
  return nullptr;
}

const option* findshort(char letter) {
  for (const option& o : options) {
    if (o.letter != 0 && o.letter == letter) return &o;
  }
  return nullptr;
}

// Sets what option o with value asks for. Returns false with error set
// when the value is not one the option takes.
bool apply(const option& o, const std::string& value, checkopts& c, std::string& error) {
  std::string_view name = o.name;
  if (name == "level") {
    if (value != "1" && value != "2" && value != "3") {
      error = "invalid level '" + value + "': it is 1, 2 or 3";
      return false;
    }
    c.level = value[0] - '0';
  } else if (name == "extensions") {
    c.extfiles.push_back(value);
  } else if (name == "format") {
    if (value == "text") {
      c.format = fmttext;
    } else if (value == "tsv") {
      c.format = fmttsv;
    } else if (value == "json") {
      c.format = fmtjson;
    } else {
      error = "invalid format '" + value + "': it is text, tsv or json";
      return false;
    }
  } else if (name == "help") {
    c.help = true;
  } else {
    c.version = true;
  }
  return true;
}

}  // namespace

bool readcheckopts(const std::vector<std::string>& args, checkopts& c, std::string& error) {
  std::vector<std::string> operands;
  bool ended = false;  // after "--" every argument is an operand
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (ended || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
    } else if (arg == "--") {
      ended = true;
    } else if (arg[1] == '-') {
      std::size_t eq = arg.find('=');
      std::string_view name =
          std::string_view(arg).substr(2, eq == std::string::npos ? eq : eq - 2);
      const option* o = findlong(name, error);
      if (!o) return false;
      std::string value;
      if (eq != std::string::npos) {
        if (!o->value) {
          error = "option '--" + std::string(o->name) + "' doesn't allow an argument";
          return false;
        }
        value = arg.substr(eq + 1);
      } else if (o->value) {
        if (i + 1 == args.size()) {
          error = "option '--" + std::string(o->name) + "' requires an argument";
          return false;
        }
        value = args[++i];
      }
      if (!apply(*o, value, c, error)) return false;
    } else {
      for (std::size_t k = 1; k < arg.size(); ++k) {
        const option* o = findshort(arg[k]);
        if (!o) {
          error = std::string("invalid option -- '") + arg[k] + "'";
          return false;
        }
        std::string value;
        if (o->value) {
          if (k + 1 < arg.size()) {
            value = arg.substr(k + 1);
          } else if (i + 1 < args.size()) {
            value = args[++i];
          } else {
            error = std::string("option requires an argument -- '") + arg[k] + "'";
            return false;
          }
          k = arg.size();
        }
        if (!apply(*o, value, c, error)) return false;
      }
    }
  }
  if (c.help || c.version) return true;
  if (operands.empty()) {
    error = "no patterns file given";
    return false;
  }
  c.patfile = operands[0];
  c.lists.assign(operands.begin() + 1, operands.end());
  return true;
}
