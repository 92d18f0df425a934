#include "core/diagnostic.hpp"

#include "core/visible.hpp"

namespace velmor {

const char* severity_word(Severity s) {
  switch (s) {
    case Severity::warning: return "warning";
    case Severity::note: return "note";
    case Severity::error: break;
  }
  return "error";
}

std::string place(const Diagnostic& d) {
  if (d.file.empty()) return "velmor3";
  std::string p = visible(d.file);
  if (d.line > 0) {
    p += ':' + std::to_string(d.line);
    if (d.column > 0) p += ':' + std::to_string(d.column);
  }
  return p;
}

std::string headline(const Diagnostic& d) {
  std::string h = place(d) + ": " + severity_word(d.severity);
  if (d.code != 0) h += " (" + std::to_string(d.code) + ")";
  return h + ": " + visible(d.text);
}

std::string render(const Diagnostic& d) {
  std::string m = headline(d) + "\n";
  if (!d.detail.empty()) m += visible(d.detail, true) + "\n";
  return m;
}

namespace {
thread_local Kept* open_kept = nullptr;
}  // namespace

Kept::Kept() : outer_(open_kept) { open_kept = this; }
Kept::~Kept() { open_kept = outer_; }

void Kept::keep(const Diagnostic& d) {
  if (!first_ && d.severity == Severity::error) first_ = d;
}

void emit(std::FILE* stream, const Diagnostic& d) {
  const std::string text = render(d);
  std::fwrite(text.data(), 1, text.size(), stream);
  if (open_kept != nullptr) open_kept->keep(d);
}

}  // namespace velmor
