// Portable parts of the foundation test helpers.
#include "FoundationTestSupport.h"

#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>

namespace fdtest {

std::filesystem::path PathOf(const std::string& Utf8) {
  return std::filesystem::path(std::u8string(Utf8.begin(), Utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& Path) {
  const std::u8string Text = Path.u8string();
  return std::string(Text.begin(), Text.end());
}

std::string ModuleFileName(const std::string& Base) {
  return OnWindows ? Base + ".dll" : "lib" + Base + ".so";
}

void WriteFile(const std::string& Path) {
  std::ofstream Out(PathOf(Path), std::ios::binary);
  Out << "probe";
  if (!Out) throw std::runtime_error("cannot write " + Path);
}

// Process ids alone do not make a name unique: test programs of another Wine prefix sharing the
// same drive count their ids from the same start. A random tag per process does.
TTempFolder::TTempFolder(const std::string& Name) {
  static std::atomic<int> Serial{0};
  static const std::string ProcessTag = std::to_string(ProcessId()) + "-" + std::to_string(std::random_device{}());
  Path = std::filesystem::temp_directory_path() /
         PathOf("vp-foundation-" + ProcessTag + "-" + std::to_string(Serial++) + "-" + Name);
  std::filesystem::create_directories(Path);
}

TTempFolder::~TTempFolder() {
  std::error_code Ignored;
  std::filesystem::remove_all(Path, Ignored);
}

std::string TTempFolder::Folder() const {
  return Utf8Of(Path);
}

std::string TTempFolder::File(const std::string& Name) const {
  return Folder() + Sep + Name;
}

}  // namespace fdtest
