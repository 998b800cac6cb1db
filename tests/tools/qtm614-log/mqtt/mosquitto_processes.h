#pragma once
// Real Mosquitto processes for the tests of the MQTT publisher: a broker on a free port with a
// configuration of the test's own, and mosquitto_sub as the independent subscriber.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qtm614::testing {

using std::chrono::milliseconds;

// A child process whose standard output is read as lines (standard error goes to a file).
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::string& errorFile);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reads what has come until `done` holds for the lines or the deadline passes.
  bool waitFor(const std::function<bool(const std::vector<std::string>&)>& done,
               milliseconds deadline);
  // Waits for the process to end by itself; its exit status, or nullopt at the deadline.
  std::optional<int> waitForExit(milliseconds deadline);
  const std::vector<std::string>& lines() const { return lines_; }
  // SIGTERM, then SIGKILL after a deadline; reads the last lines.
  void stop();
  void signal(int number);

 private:
  void readAvailable(int timeoutMs);
  pid_t pid_ = -1;
  int output_ = -1;
  std::string partial_;
  std::vector<std::string> lines_;
  std::optional<int> status_;
};

// A TCP port on 127.0.0.1 that nothing listens on right now.
int freePort();

// The programs' paths, or the one that is missing.
struct MosquittoPrograms {
  std::string broker, sub, pub, passwd;
};
std::optional<MosquittoPrograms> findMosquitto(std::string& missing);

// mosquitto on 127.0.0.1:port, logging every event to a file of the folder (for the tests to
// watch; kept across restarts), with `config` added to the configuration.
class MosquittoBroker {
 public:
  MosquittoBroker(std::string folder, int port, std::string config);
  ~MosquittoBroker() { stop(); }
  // Starts it and waits until it accepts connections; false with the log when it did not.
  bool start(std::string& failure);
  void stop();
  // Stops it in its tracks (SIGSTOP): connections stay up, nothing is read or answered.
  void freeze();
  void thaw();
  bool running() const { return process_.has_value(); }
  int port() const { return port_; }
  // Waits for a line of its log holding `text` at least `count` times.
  bool waitForLog(const std::string& text, std::size_t count, milliseconds deadline);
  std::size_t countInLog(const std::string& text) const;
  std::string log() const;

 private:
  std::string folder_;
  int port_;
  std::string config_;
  std::optional<ChildProcess> process_;
};

// One message as the subscriber prints it with -F "%r %q %t %p".
struct ReceivedMessage {
  bool retained = false;
  int qos = 0;
  std::string topic;
  std::string payload;
};
std::vector<ReceivedMessage> parseReceived(const std::vector<std::string>& lines);

}  // namespace qtm614::testing
