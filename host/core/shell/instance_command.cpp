#include "core/shell/instance_command.h"

#include <array>
#include <cstdint>
#include <utility>

namespace glyphery {

namespace {

constexpr std::array<std::pair<std::string_view, InstanceCommand>, 3> kNames{{
    {"show", InstanceCommand::show},
    {"toggle", InstanceCommand::toggle},
    {"quit", InstanceCommand::quit},
}};

// FNV-1a, 64 bits: a short, stable name for a folder path (not a security boundary: the socket's
// runtime folder is the user's own, mode 0700, and Windows keeps the names per session).
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace

std::optional<InstanceCommand> instance_option(std::string_view argument) {
  if (argument == "--toggle") return InstanceCommand::toggle;
  if (argument == "--quit") return InstanceCommand::quit;
  return std::nullopt;
}

std::optional<InstanceCommand> requested_instance_command(std::span<const std::string_view> arguments) {
  std::optional<InstanceCommand> requested;
  for (const std::string_view argument : arguments)
    if (auto command = instance_option(argument)) requested = command;
  return requested;
}

std::string encode_instance_command(InstanceCommand command) {
  for (const auto& [name, value] : kNames)
    if (value == command) return std::string(name) + "\n";
  return {};
}

std::optional<InstanceCommand> decode_instance_command(std::string_view line) {
  for (const auto& [name, value] : kNames)
    if (line == name) return value;
  return std::nullopt;
}

std::string instance_name(std::string_view data_folder) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::uint64_t hash = fnv1a(data_folder);
  std::string hex(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) hex[static_cast<std::size_t>(i)] = kDigits[hash & 0xF];
  return "glyphery-" + hex;
}

std::optional<std::string> instance_socket_path(std::string_view runtime_dir, std::string_view data_folder) {
  if (runtime_dir.empty() || runtime_dir.front() != '/') return std::nullopt;
  std::string path(runtime_dir);
  if (path.back() != '/') path += '/';
  return path + instance_name(data_folder) + ".sock";
}

}  // namespace glyphery
