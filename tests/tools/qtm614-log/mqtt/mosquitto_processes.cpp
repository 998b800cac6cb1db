#include "tests/tools/qtm614-log/mqtt/mosquitto_processes.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qtm614::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::optional<std::string> findProgram(const std::string& name) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/sbin:/usr/bin:/sbin";
  std::istringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = folder + "/" + name;
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

bool accepts(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return ok;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& errorFile) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const int error = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(pipeEnds[1], 1);
    if (error >= 0) dup2(error, 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  if (error >= 0) close(error);
  output_ = pipeEnds[0];
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

ChildProcess::~ChildProcess() {
  stop();
  if (output_ >= 0) close(output_);
}

void ChildProcess::readAvailable(int timeoutMs) {
  pollfd watched{output_, POLLIN, 0};
  if (output_ < 0 || poll(&watched, 1, timeoutMs) <= 0) return;
  char buffer[4096];
  const ssize_t got = read(output_, buffer, sizeof buffer);
  if (got <= 0) {
    close(output_);
    output_ = -1;
    return;
  }
  partial_.append(buffer, static_cast<std::size_t>(got));
  for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
    lines_.push_back(partial_.substr(0, end));
    partial_.erase(0, end + 1);
  }
}

bool ChildProcess::waitFor(const std::function<bool(const std::vector<std::string>&)>& done,
                           milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (!done(lines_)) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    if (output_ < 0) return done(lines_);
    readAvailable(static_cast<int>(std::min<long>(left, 100)));
  }
  return true;
}

std::optional<int> ChildProcess::waitForExit(milliseconds deadline) {
  waitFor([](const std::vector<std::string>&) { return false; }, milliseconds(0));
  const auto end = Clock::now() + deadline;
  while (!status_) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (Clock::now() >= end) return std::nullopt;
    readAvailable(20);
  }
  while (output_ >= 0) readAvailable(100);
  return status_;
}

void ChildProcess::stop() {
  if (pid_ <= 0 || status_) return;
  kill(pid_, SIGTERM);
  if (!waitForExit(milliseconds(5000))) {
    kill(pid_, SIGKILL);
    waitForExit(milliseconds(5000));
  }
}

void ChildProcess::signal(int number) {
  if (pid_ > 0 && !status_) kill(pid_, number);
}

int freePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  close(s);
  return ntohs(address.sin_port);
}

std::optional<MosquittoPrograms> findMosquitto(std::string& missing) {
  MosquittoPrograms programs;
  const std::pair<const char*, std::string*> wanted[] = {{"mosquitto", &programs.broker},
                                                         {"mosquitto_sub", &programs.sub},
                                                         {"mosquitto_pub", &programs.pub},
                                                         {"mosquitto_passwd", &programs.passwd}};
  for (const auto& [name, path] : wanted) {
    const std::optional<std::string> found = findProgram(name);
    if (!found) {
      missing = name;
      return std::nullopt;
    }
    *path = *found;
  }
  return programs;
}

MosquittoBroker::MosquittoBroker(std::string folder, int port, std::string config)
    : folder_(std::move(folder)), port_(port), config_(std::move(config)) {}

bool MosquittoBroker::start(std::string& failure) {
  std::string missing;
  const std::optional<MosquittoPrograms> programs = findMosquitto(missing);
  if (!programs) {
    failure = missing + " is not installed";
    return false;
  }
  const std::string configFile = folder_ + "/mosquitto.conf";
  {
    std::ofstream file(configFile);
    // As root the broker would switch to the user mosquitto, who cannot read the test's files.
    // Its log goes to a file, which it flushes line by line (not so its standard output).
    file << "user root\nlog_dest file " << folder_ << "/mosquitto.log\n"
         << "log_type all\nlog_timestamp false\n"
         << "listener " << port_ << " 127.0.0.1\n"
         << config_;
  }
  process_.emplace(std::vector<std::string>{programs->broker, "-c", configFile},
                   folder_ + "/mosquitto.err");
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < end) {
    if (accepts(port_)) return true;
    if (process_->waitForExit(milliseconds(20))) break;
  }
  std::ifstream errors(folder_ + "/mosquitto.err");
  std::ostringstream text;
  text << errors.rdbuf();
  failure = "the broker did not start: " + text.str();
  failure += "\n" + log();
  process_.reset();
  return false;
}

void MosquittoBroker::stop() {
  thaw();
  process_.reset();
}

void MosquittoBroker::freeze() {
  if (process_) process_->signal(SIGSTOP);
}

void MosquittoBroker::thaw() {
  if (process_) process_->signal(SIGCONT);
}

std::string MosquittoBroker::log() const {
  std::ifstream file(folder_ + "/mosquitto.log");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::size_t MosquittoBroker::countInLog(const std::string& text) const {
  const std::string all = log();
  std::size_t count = 0;
  for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
    ++count;
  return count;
}

bool MosquittoBroker::waitForLog(const std::string& text, std::size_t count,
                                 milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (countInLog(text) < count) {
    if (Clock::now() >= end) return false;
    poll(nullptr, 0, 20);
  }
  return true;
}

std::vector<ReceivedMessage> parseReceived(const std::vector<std::string>& lines) {
  std::vector<ReceivedMessage> messages;
  for (const std::string& line : lines) {
    std::istringstream fields(line);
    ReceivedMessage message;
    fields >> message.retained >> message.qos >> message.topic;
    fields.get();
    std::getline(fields, message.payload);
    messages.push_back(message);
  }
  return messages;
}

}  // namespace qtm614::testing
