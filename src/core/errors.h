#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorrin {

// Where a message points in a workbook: sheet "V", row 12 (the sheet's own row number, the
// header being row 1).
std::string sheet_location(const std::string& sheet, std::size_t row);

// Where a message points in a text file: NAME:LINE, as compilers and grep write it.
std::string line_location(const std::string& file, std::size_t line);

// Base of the program's own errors. It remembers the return addresses of the call stack
// at the point where it was raised, so that an error report can show where it arose;
// symbols are resolved only when a report is written.
class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& message);

    // Short name of the error's kind, shown in reports ("CatalogueError", ...).
    virtual const char* kind() const noexcept = 0;

    const std::vector<void*>& frames() const noexcept { return frames_; }

  private:
    std::vector<void*> frames_;
};

// The kinds of failure a front end words and maps to its outcome (the tool: exit status 1
// for each of the first three; usage errors are the tool's own): bad input, a file that
// cannot be read or written, a refused catalogue.

// A value or a file's content that cannot be used. The message names the input (file and
// line, or the value) and what is wrong with it.
class InputError : public Error {
  public:
    using Error::Error;
    const char* kind() const noexcept override { return "InputError"; }
};

// A file that cannot be opened, read or written, or an output that cannot be made whole
// (a workbook, a plot, a copy). The message names the file and the system's reason.
class IoError : public Error {
  public:
    using Error::Error;
    const char* kind() const noexcept override { return "IoError"; }
};

// A catalogue workbook that cannot be read, or whose tables cannot be used; also an
// import's measurement file that cannot become a catalogue. The message names the file
// and, where it applies, the sheet and row.
class CatalogueError : public Error {
  public:
    using Error::Error;
    const char* kind() const noexcept override { return "CatalogueError"; }
};

// The one failure that the calculation absorbs: a design input that is not a number,
// a block with no usable row, or a plot limit that is not finite. The window's calculate
// ends silently on it, the plots skip a drawing for it; the ranking and the catalogue check,
// which compute as the window does, record it as the reason a propeller has no result.
class ValueError : public Error {
  public:
    using Error::Error;
    const char* kind() const noexcept override { return "ValueError"; }
};

// A request that cannot be served, such as drawing into a canvas with no area.
class GeometryError : public Error {
  public:
    using Error::Error;
    const char* kind() const noexcept override { return "GeometryError"; }
};

// A resource file of the program (icon, logo) that is missing or cannot be decoded.
class ResourceError : public Error {
  public:
    using Error::Error;
    const char* kind() const noexcept override { return "ResourceError"; }
};

// No display to show the window on (no desktop session).
class DisplayError : public Error {
  public:
    using Error::Error;
    const char* kind() const noexcept override { return "DisplayError"; }
};

}  // namespace quorrin
