/*
 * Publishes readings to an MQTT broker through libmosquitto. A reading goes into a bounded queue,
 * pump() hands it to the library while there is a connection and room in the window, and each
 * acknowledgement makes room and pumps again. Two threads meet here: the logger's, which calls the
 * sink's public methods, and the library's network thread, which runs the callbacks. They share
 * the state under mutex_, which is released before any call into the library or the log. Settings,
 * will and callbacks must be in place before the network thread starts, and that thread must end
 * before the client is destroyed.
 */
#include "tools/qtm614-log/mqtt/mqtt_sink.h"

#include <mosquitto.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "tools/qtm614-log/mqtt/mqtt_messages.h"
#include "tools/qtm614-log/mqtt/reading_queue.h"

namespace qtm614::mqtt {
namespace {

using Clock = std::chrono::steady_clock;

// At least once: the broker acknowledges each message, which is what onPublish counts, and a
// reading may arrive twice after a broken connection.
constexpr int kQos = 1;
constexpr int kKeepAliveSeconds = 30;
// Readings handed to the library and not yet acknowledged: beyond this they wait in our queue,
// so that the library's unbounded queue never holds more than this many.
constexpr std::int64_t kInFlightWindow = 100;
// How long a clean end waits for the queue to drain and then for "offline" to be acknowledged.
constexpr auto kDrainDeadline = std::chrono::seconds(5);
// close() uses this one twice, for the acknowledgement and for the disconnect, so its waits add up
// to 5 + 2 + 2 = 9 s at most.
constexpr auto kOfflineDeadline = std::chrono::seconds(2);

std::once_flag libraryStarted;

std::string thisHostName() {
  // Zeroed, and filled to one byte less than its size, so that a name cut short still ends in a
  // null byte.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  return name;
}

class MosquittoSink final : public ReadingSink {
 public:
  // options.url must hold a value, which makeMqttSink checks first.
  MosquittoSink(const MqttOptions& options, std::function<void(const std::string&)> log)
      : url_(*options.url),
        scheme_{options.topicPrefix, options.discoveryPrefix,
                topicSafeName(options.hostName.empty() ? thisHostName() : options.hostName)},
        queue_(options.queueLimit),
        log_(std::move(log)) {}

  // The callbacks use this object, so close() has to stop the network thread before the client and
  // the members go.
  ~MosquittoSink() override {
    close();
    if (client_ != nullptr) mosquitto_destroy(client_);
  }

  // Sets up the client and begins to connect, without waiting for the broker. False means that the
  // settings cannot work; a broker that is merely out of reach still gives true and is retried in
  // the background. After a failure the destructor cleans up whatever had been started.
  bool start(const std::optional<std::string>& password, const std::string& caFile,
             std::string& error) {
    // A broker drops the older of two clients with the same id, so the process id keeps two
    // loggers on one host apart.
    const std::string id = "qtm614-log-" + scheme_.host + "-" + std::to_string(getpid());
    client_ = mosquitto_new(id.c_str(), true, this);
    if (client_ == nullptr) return fail(error, "cannot create the MQTT client (out of memory)");
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    const std::string status = availabilityTopic(scheme_);
    // The will travels with the connection request, so it must be set before connecting. The 7 is
    // the length of "offline" and must change with kOffline.
    if (int rc = mosquitto_will_set(client_, status.c_str(), 7, kOffline, kQos, true); rc != 0)
      return fail(error, std::string("cannot set the will: ") + mosquitto_strerror(rc));
    // A user name without a password is allowed; a password without a user name is not, as MQTT
    // 3.1.1 forbids it.
    if (!url_.user.empty() || password) {
      if (url_.user.empty())
        return fail(error,
                    "a broker password needs a user name in the URL: mqtt://user@host[:port]");
      const char* secret = password ? password->c_str() : nullptr;
      if (int rc = mosquitto_username_pw_set(client_, url_.user.c_str(), secret); rc != 0)
        return fail(error, std::string("cannot set the user name: ") + mosquitto_strerror(rc));
    }
    if (url_.tls) {
      // TLS with the peer's certificate and host name verified, against the given CA file or
      // else the system's store (either one switches TLS on).
      if (caFile.empty()) {
        if (int rc = mosquitto_int_option(client_, MOSQ_OPT_TLS_USE_OS_CERTS, 1); rc != 0)
          return fail(error,
                      std::string("cannot use the system's CA store: ") + mosquitto_strerror(rc));
      } else if (access(caFile.c_str(), R_OK) != 0) {
        return fail(error, "--cafile: cannot read " + caFile);
      } else if (int rc =
                     mosquitto_tls_set(client_, caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
                 rc != 0) {
        return fail(error, "--cafile: cannot use " + caFile + ": " + mosquitto_strerror(rc));
      }
    } else if (!caFile.empty()) {
      return fail(error, "--cafile is for TLS: give the broker as mqtts://host[:port]");
    }
    // The delay starts at 1 s and grows exponentially up to the maximum.
    mosquitto_reconnect_delay_set(client_, 1, kMaxReconnectDelaySeconds, true);
    // The library takes plain C function pointers, so these lambdas capture nothing; the object
    // comes back as self, the pointer given to mosquitto_new.
    mosquitto_connect_callback_set(client_, [](mosquitto*, void* self, int rc) {
      static_cast<MosquittoSink*>(self)->onConnect(rc);
    });
    mosquitto_disconnect_callback_set(client_, [](mosquitto*, void* self, int rc) {
      static_cast<MosquittoSink*>(self)->onDisconnect(rc);
    });
    mosquitto_publish_callback_set(client_, [](mosquitto*, void* self, int) {
      static_cast<MosquittoSink*>(self)->onPublish();
    });
    mosquitto_message_callback_set(client_,
                                   [](mosquitto*, void* self, const mosquitto_message* message) {
                                     static_cast<MosquittoSink*>(self)->onMessage(*message);
                                   });
    mosquitto_log_callback_set(client_, [](mosquitto*, void* self, int level, const char* text) {
      static_cast<MosquittoSink*>(self)->onLibraryLog(level, text);
    });
    // The network thread first: only its loop retries a first attempt that failed.
    if (int rc = mosquitto_loop_start(client_); rc != 0)
      return fail(error, std::string("cannot start the MQTT thread: ") + mosquitto_strerror(rc));
    loopRunning_ = true;
    const int rc =
        mosquitto_connect_async(client_, url_.host.c_str(), url_.port, kKeepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
      // errno is read at once, before another call can change it.
      const std::string reason = rc == MOSQ_ERR_ERRNO ? errnoText() : mosquitto_strerror(rc);
      // Invalid arguments will not get better by retrying, so this one ends the start; other
      // errors are reported and left to the network thread.
      if (rc == MOSQ_ERR_INVAL) return fail(error, "cannot connect to " + where() + ": " + reason);
      problem("cannot reach the broker at " + where() + " yet (" + reason +
              "); retrying, waiting up to " + std::to_string(kMaxReconnectDelaySeconds) +
              " s between attempts");
    }
    return true;
  }

  // Queues the reading, connected or not, and sends what it can. After close() has begun, readings
  // are ignored.
  void publish(const LoggedReading& reading) override {
    bool announceChip = false;
    bool firstDrop = false;
    {
      std::lock_guard lock(mutex_);
      if (closing_) return;
      auto [chip, added] = chips_.emplace(reading.rom, reading.family);
      // onConnect sets connected_ and copies chips_ under this same lock. A new chip is therefore
      // either in that copy or announced from here, and none is missed between the two.
      announceChip = added && connected_;
      // A true result is taken to mean that the queue had to drop a reading. Only the first drop
      // is told at once; reportDrops gives the total later.
      if (queue_.push({stateTopic(scheme_, reading.rom), statePayload(reading)}) &&
          !dropNoticeShown_) {
        dropNoticeShown_ = true;
        firstDrop = true;
      }
    }
    if (firstDrop)
      say("MQTT: the queue is full (" + std::to_string(queue_.limit()) +
          " readings) while the broker is away: dropping the oldest");
    // Before pump(), so that the chip's config normally leaves ahead of its first state, which is
    // not retained and would be lost on a consumer that does not know the topic yet.
    if (announceChip) sendDiscovery(reading.rom, reading.family);
    pump();
  }

  void roundEnded() override {
    {
      std::lock_guard lock(mutex_);
      // Said once per run, after the first round that ends without any connection so far. Later
      // losses are reported by onDisconnect.
      if (connected_ || everConnected_ || absenceShown_) return;
      absenceShown_ = true;
    }
    say("MQTT: no connection to the broker at " + where() + " yet; readings are kept (at most " +
        std::to_string(queue_.limit()) + ") and the connection retried, waiting up to " +
        std::to_string(kMaxReconnectDelaySeconds) + " s between attempts");
  }

  // Drains the queue, says "offline", disconnects and stops the thread, each step with a time
  // limit. It may be called again, as the destructor does; closing_ makes the second call return
  // at once.
  void close() override {
    std::unique_lock lock(mutex_);
    if (closing_ || client_ == nullptr) return;
    // Set before the wait, so that no new reading can prolong the draining.
    closing_ = true;
    if (connected_) {
      // What is queued goes out first, while the broker is there.
      changed_.wait_until(lock, Clock::now() + kDrainDeadline, [this] {
        return !connected_ || (queue_.empty() && unacknowledged_ <= 0);
      });
    }
    const std::size_t undelivered = queue_.size();
    const bool connected = connected_;
    // send() and reportDrops() take mutex_ themselves, and it is not recursive, so it must be free
    // here.
    lock.unlock();
    reportDrops();
    if (undelivered > 0)
      say("MQTT: " + std::to_string(undelivered) + " readings were not delivered to the broker");
    if (connected) {
      // After a clean disconnect the broker discards the will, so "offline" has to be published
      // explicitly.
      if (send(availabilityTopic(scheme_), kOffline, true)) {
        lock.lock();
        changed_.wait_until(lock, Clock::now() + kOfflineDeadline,
                            [this] { return unacknowledged_ <= 0 || !connected_; });
        lock.unlock();
      }
      mosquitto_disconnect(client_);
      lock.lock();
      changed_.wait_until(lock, Clock::now() + kOfflineDeadline, [this] { return !connected_; });
      lock.unlock();
    }
    // Forced, because without a connection mosquitto_disconnect was not called, and an unforced
    // stop would wait for a thread that goes on retrying.
    if (loopRunning_) mosquitto_loop_stop(client_, true);
    loopRunning_ = false;
  }

 private:
  static bool fail(std::string& error, std::string text) {
    error = std::move(text);
    return false;
  }

  static std::string errnoText() { return std::strerror(errno); }

  // An IPv6 address gets its brackets back, as in "[::1]:1883".
  std::string where() const {
    const bool v6 = url_.host.find(':') != std::string::npos;
    return (v6 ? "[" + url_.host + "]" : url_.host) + ":" + std::to_string(url_.port);
  }

  // Both threads log, so logMutex_ keeps calls of log_ from overlapping. Callers release mutex_
  // first, so that a slow log does not hold up the other thread.
  void say(const std::string& line) {
    std::lock_guard lock(logMutex_);
    log_(line);
  }

  // A connection problem, said once until it changes or a connection succeeds.
  void problem(const std::string& text) {
    {
      std::lock_guard lock(mutex_);
      if (text == lastProblem_) return;
      lastProblem_ = text;
    }
    say("MQTT: " + text);
  }

  // Runs on the network thread after every connection attempt that the broker answered, the first
  // as well as later ones.
  void onConnect(int rc) {
    if (rc != 0) {
      problem("the broker at " + where() + " refused the connection: " +
              mosquitto_connack_string(rc) + "; retrying, waiting up to " +
              std::to_string(kMaxReconnectDelaySeconds) + " s between attempts");
      return;
    }
    std::map<std::string, std::uint8_t> chips;
    {
      std::lock_guard lock(mutex_);
      connected_ = true;
      everConnected_ = true;
      lastProblem_.clear();
      // What the library held when the connection broke is its own to resend; the window starts
      // afresh.
      unacknowledged_ = 0;
      // Copied, so that announce() can send without mutex_, which send() needs for itself.
      chips = chips_;
    }
    say("MQTT: connected to " + where());
    reportDrops();
    const std::string hassStatus = discoveryStatusTopic(scheme_);
    // Needed at each connect, since the client asks for a clean session and the broker then
    // forgets its subscriptions.
    mosquitto_subscribe(client_, nullptr, hassStatus.c_str(), kQos);
    // The retained "online" replaces the "offline" that the will may have left, and the chips'
    // configs go out before the waiting readings.
    announce(chips);
    pump();
    changed_.notify_all();
  }

  void onDisconnect(int rc) {
    bool wasConnected = false;
    {
      std::lock_guard lock(mutex_);
      wasConnected = connected_;
      connected_ = false;
    }
    // Wakes close(), whose waits also end when the connection is gone.
    changed_.notify_all();
    // rc is 0 after our own mosquitto_disconnect. Without wasConnected, a failed attempt to
    // reconnect would be reported as another loss.
    if (rc != 0 && wasConnected)
      problem("lost the connection to " + where() + "; readings are kept (at most " +
              std::to_string(queue_.limit()) + ") until it returns");
  }

  // Acknowledgements of status and discovery messages arrive here too; send() has counted them in
  // the same way.
  void onPublish() {
    {
      std::lock_guard lock(mutex_);
      --unacknowledged_;
    }
    changed_.notify_all();
    pump();
  }

  void onMessage(const mosquitto_message& message) {
    // The payload comes with a length and need not end in a null byte.
    const std::string payload(static_cast<const char*>(message.payload),
                              static_cast<std::size_t>(message.payloadlen));
    if (message.topic != discoveryStatusTopic(scheme_) || payload != "online") return;
    std::map<std::string, std::uint8_t> chips;
    {
      std::lock_guard lock(mutex_);
      chips = chips_;
    }
    // Home Assistant (re)started: it forgets what it was told while it was away.
    announce(chips);
  }

  // level is a bit mask. Going through problem() keeps a message that repeats at each retry from
  // filling the log.
  void onLibraryLog(int level, const char* text) {
    if ((level & (MOSQ_LOG_ERR | MOSQ_LOG_WARNING)) != 0 && text != nullptr)
      problem(std::string("the client library says: ") + text);
  }

  void announce(const std::map<std::string, std::uint8_t>& chips) {
    const std::string status = availabilityTopic(scheme_);
    send(status, kOnline, true);
    for (const auto& [rom, family] : chips) sendDiscovery(rom, family);
  }

  void sendDiscovery(const std::string& rom, std::uint8_t family) {
    const std::string topic = discoveryTopic(scheme_, rom);
    const std::string payload = discoveryPayload(scheme_, rom, family);
    send(topic, payload, true);
  }

  // Publishes at QoS 1, counting the message until its acknowledgement (which may come before
  // this returns, on the network thread: the count may dip below zero for a moment).
  bool send(const std::string& topic, const std::string& payload, bool retain) {
    {
      std::lock_guard lock(mutex_);
      ++unacknowledged_;
    }
    const int rc =
        mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                          payload.data(), kQos, retain);
    if (rc == MOSQ_ERR_SUCCESS) return true;
    std::lock_guard lock(mutex_);
    // A message that was not accepted gets no acknowledgement, so its count is taken back here.
    --unacknowledged_;
    return false;
  }

  // Hands queued readings to the library while connected and the window has room. One thread at
  // a time, so that readings leave in their order.
  void pump() {
    // Held from taking a reading to handing it over; otherwise two threads could each take one and
    // pass them on in the wrong order. It is taken before mutex_, never while holding it.
    std::lock_guard pumping(pumpMutex_);
    for (;;) {
      OutgoingMessage message;
      {
        std::lock_guard lock(mutex_);
        // With 99 messages unacknowledged one more goes out; at 100 the loop ends until onPublish
        // lowers the count and pumps again.
        if (!connected_ || queue_.empty() || unacknowledged_ >= kInFlightWindow) return;
        message = queue_.pop();
      }
      if (!send(message.topic, message.payload, false)) {
        std::lock_guard lock(mutex_);
        // Back to the front, so that it is still the next to leave. The next reading,
        // acknowledgement or connection tries again.
        queue_.pushFront(std::move(message));
        return;
      }
    }
  }

  // Tells only what was dropped since the last report: with 12 dropped in all and 5 already
  // reported, it says 7. Clearing dropNoticeShown_ lets the next outage announce its first drop
  // again.
  void reportDrops() {
    std::uint64_t dropped = 0;
    {
      std::lock_guard lock(mutex_);
      dropped = queue_.dropped() - droppedReported_;
      droppedReported_ = queue_.dropped();
      dropNoticeShown_ = false;
    }
    if (dropped > 0)
      say("MQTT: dropped the " + std::to_string(dropped) +
          " oldest readings while the broker was away (queue limit " +
          std::to_string(queue_.limit()) + ")");
  }

  const MqttUrl url_;
  const TopicScheme scheme_;
  mosquitto* client_ = nullptr;
  bool loopRunning_ = false;

  std::mutex mutex_;  // guards what follows
  // Signalled on each connect, disconnect and acknowledgement; close() is what waits on it.
  std::condition_variable changed_;
  bool connected_ = false;
  bool closing_ = false;
  bool everConnected_ = false;
  bool absenceShown_ = false;
  ReadingQueue queue_;
  std::int64_t unacknowledged_ = 0;  // published at QoS 1, not yet acknowledged
  // Each chip seen so far with its family, kept for the whole run so that all can be announced
  // again.
  std::map<std::string, std::uint8_t> chips_;
  std::uint64_t droppedReported_ = 0;
  bool dropNoticeShown_ = false;
  std::string lastProblem_;

  std::mutex pumpMutex_;
  std::mutex logMutex_;
  std::function<void(const std::string&)> log_;
};

}  // namespace

// Returns the started sink, or null with error set when the settings are incomplete or cannot
// work.
std::unique_ptr<ReadingSink> makeMqttSink(const MqttOptions& options,
                                          std::function<void(const std::string&)> log,
                                          std::string& error) {
  if (!options.url) {
    error = "MQTT options need the broker: --mqtt mqtt://[user@]host[:port]";
    return nullptr;
  }
  std::optional<std::string> password;
  if (!readMqttPassword(options, password, error)) return nullptr;
  // The library must be initialised before its first use, and once is enough however many sinks
  // are made.
  std::call_once(libraryStarted, [] { mosquitto_lib_init(); });
  auto sink = std::make_unique<MosquittoSink>(options, std::move(log));
  // On failure the sink is destroyed here, which also stops its network thread if that was already
  // running.
  if (!sink->start(password, options.caFile, error)) return nullptr;
  return sink;
}

}  // namespace qtm614::mqtt
