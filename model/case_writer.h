#pragma once
// A case written out as the input files of kormalw: dan/aanazwa and the five
// files dan/NAME.wdy, .gab, .gaf, .gau, .dst below a directory, with wyn/ for
// the results. Every value is written in the shortest form that reads back as
// the same double, so the written case is the same rotor bit for bit.

#include <map>
#include <string>
#include <vector>

#include "model/model.h"

namespace kormal {

// Creates `dir`, `dir`/dan and `dir`/wyn when missing and writes the files;
// `title` is the first header line of every file. The job name is cut or
// padded with blanks to its 8 characters, as the program reads it. Throws FileError when a
// directory or file cannot be created or written.
void write_case(const std::string& dir, const std::string& job_name, const RotorModel& model,
                const std::string& title);

// Header lines to keep, by file ("aanazwa", ".wdy", ".gab", ".gaf", ".gau",
// ".dst"): the nine lines before a file's first record, which the program
// does not read. A file not named gets the title and captions.
using CaseHeaders = std::map<std::string, std::vector<std::string>>;

// The same, each named file with the header lines given.
void write_case(const std::string& dir, const std::string& job_name, const RotorModel& model,
                const std::string& title, const CaseHeaders& headers);

// Creates `path` as a directory when missing; a link in its place, or
// anything but a directory, is refused (FileError): nothing is written
// through a link.
void make_directory(const std::string& path);

}  // namespace kormal
