// qz.set-matrix - turns one line of a DMX preset file (".dmxp"), as a coll object
// outputs it, into cell messages for a matrix of 8 rows by 16 columns.
//
// The line is read as 8 rows of 34 characters: row r (0 to 7) starts at
// position 34 * r and holds its 16 cells at the odd offsets 1, 3, ... 31. A cell
// is on when its character is "1"; every switched-on cell sends one list
//
//     column row 1 [empty atoms...]
//
// with column 1 to 16 and row 1 to 8, in row-major order, as many atoms long as
// "kernel" has values. Cells that are off send nothing, and nothing is kept from
// one line to the next.
//
// Short or odd input - what is sent, and why nothing is read or written past an end:
//  - fewer than two atoms in the list: there is no line, nothing is sent;
//  - a line (the text of the second atom) shorter than 270 characters: only the
//    cells whose positions lie inside the text are read, so a line cut short
//    still switches on the cells it does hold; an integer or float as the
//    second atom is read as its text (digits, or six decimals) like any other;
//  - "kernel" with fewer than three values: every list still has three atoms
//    (column, row, 1), since a cell message needs all three;
//  - "kernel" with a value that is no number (a symbol, NaN or an infinity):
//    the kernel stays as it was and the console says so, as the package's
//    other boxes do ("kernel: \"foo\" is not a number"); a set of no values
//    changes nothing.
// Characters after position 269 are never read.
//
// Members are snake_case, as Min-API's own are; the layout (two-space indents) is
// the one this object was written with, which the .clang-format beside it keeps.
#include "min_api.h"
#include "refused_value.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace c74::min;

class qz_set_matrix : public object<qz_set_matrix> {
 public:
  MIN_DESCRIPTION{"convert .dmxp file to matrix."};
  MIN_TAGS{"utilities"};
  MIN_AUTHOR{"zel.artnet package"};
  MIN_RELATED{""};

  inlet<> input{this, "(list) .dmxp file from coll object."};
  outlet<> output{this, "(anything) to matrix."};

  // Every value of "kernel" must be a number, lest "kernel foo" pass for a
  // kernel of 0: a set with one that is not leaves the kernel as it was, and
  // so does a set of no values. Declared before the attribute, which takes a
  // copy (the kit runs it on the default value as the attribute is made).
  setter refuse_non_numbers = MIN_FUNCTION {
    static_cast<void>(inlet);  // a setter's is -1
    const std::string refused = first_non_number(args);
    if (refused.empty() && !args.empty()) return args;
    if (!refused.empty()) {
      const std::string line = zelexternals::notANumberLine("kernel", refused);
      c74::max::object_error(maxobj(), "%s", line.c_str());
    }
    const numbers &held = kernel.get();
    return atoms(held.begin(), held.end());
  };

  // Only the number of values matters: it sets the length of each cell list.
  attribute<numbers> kernel{this, "kernel", {1.0, 0.0, 0.0}, description{"init"}, refuse_non_numbers};

  function process = MIN_FUNCTION {
    static_cast<void>(inlet);  // the object has one inlet: its number tells nothing
    const std::size_t kernel_size = kernel.get().size();  // read once per line
    if (args.size() < 2) return {};

    const std::string line = args[1];                   // symbol name, integer digits or six decimals
    atoms cell(std::max<std::size_t>(kernel_size, 3));  // empty atoms past the third

    for (std::size_t row = 0; row < kRows; ++row) {
      for (std::size_t column = 0; column < kColumns; ++column) {
        const std::size_t p = kRowLength * row + 2 * column + 1;
        if (p >= line.size()) return {};  // positions only grow from here
        if (line[p] != '1') continue;
        cell[0] = static_cast<int>(column + 1);
        cell[1] = static_cast<int>(row + 1);
        cell[2] = 1;
        output.send(cell);
      }
    }
    return {};
  };

  message<threadsafe::yes> list{this, "list", ".dmxp file.", process};

 private:
  // The first value that is no number, quoted as the console names it; empty
  // when every value is one. Read from the atoms' fields, which both kits lay
  // out as Max's t_atom.
  static std::string first_non_number(const atoms &values) {
    for (const atom &a : values) {
      if (a.a_type == c74::max::A_LONG) continue;
      if (a.a_type == c74::max::A_FLOAT) {
        if (std::isfinite(a.a_w.w_float)) continue;
        return zelexternals::quotedNonFinite(a.a_w.w_float);
      }
      const bool symbol = a.a_type == c74::max::A_SYM && a.a_w.w_sym;
      return zelexternals::quoted(symbol ? a.a_w.w_sym->s_name : "");
    }
    return "";
  }

  static constexpr std::size_t kRows = 8;
  static constexpr std::size_t kColumns = 16;
  static constexpr std::size_t kRowLength = 34;
};

MIN_EXTERNAL(qz_set_matrix);
