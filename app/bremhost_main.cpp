// bremhost: runs a Brem project until its scripts quit, a signal arrives or a
// limit given on the command line is reached.
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/log.hpp"
#include "shell/host.hpp"
#include "shell/host_options.hpp"

int main(int argc, char** argv) {
  Brem::HostOptions options;
  try {
    options = Brem::HostOptions::Parse(std::vector<std::string>(argv + 1, argv + argc));
    framework::Log::SetLevel(framework::ParseLogLevel(options.log_level));
  } catch (const std::exception& error) {
    std::cerr << "bremhost: " << error.what() << "\n" << Brem::HostOptions::Usage();
    return 2;
  }
  if (options.help) {
    std::cout << Brem::HostOptions::Usage();
    return 0;
  }
  framework::Log::AddSink(std::make_shared<framework::ConsoleSink>());
  if (options.log_file) {
    try {
      framework::Log::AddSink(std::make_shared<framework::FileSink>(options.log_file->string()));
    } catch (const std::exception& error) {
      std::cerr << "bremhost: " << error.what() << "\n";
      return 2;
    }
  }
  return Brem::RunHost(options, BREM_DEFAULT_PROJECT);
}
