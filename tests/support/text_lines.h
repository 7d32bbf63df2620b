// Builds and takes apart the texts the tests compare against what the programs print, file or
// show: a line of texts at their columns, lines ended by CR LF, a CR LF text split into its lines,
// and a file read whole. Shared by the ticket program's tests and the end-to-end tests.
#pragma once

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vrn::testing {

// A line of print: texts at their columns (counted from 1), blanks between.
inline std::string Cols(std::initializer_list<std::pair<int, std::string>> parts) {
  std::string out;
  for (const auto& [col, text] : parts) {
    if (int(out.size()) < col - 1) out.resize(size_t(col - 1), ' ');
    out += text;
  }
  return out;
}

// Lines joined with carriage return and line feed after each.
inline std::string CrLf(std::initializer_list<std::string> lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// The lines of a text split at CR LF (a last line without its CR LF kept; the empty piece after
// a final CR LF dropped).
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      out.push_back(text.substr(start));
      break;
    }
    out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

// The bytes of a file ("" when it cannot be read).
inline std::string ReadPath(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace vrn::testing
