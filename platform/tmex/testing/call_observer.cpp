/*
 * Keeps one unowned observer pointer that the library's hook reads on each call, so an observer
 * must be removed before it is destroyed.
 */
#include "platform/tmex/testing/call_observer.h"

namespace qtm614::tmex {
namespace {

CallObserver* observer = nullptr;

void toObserver(EntryPoint entry, std::int32_t session, std::span<const std::int32_t> args) {
  if (observer != nullptr) observer->called(entry, session, {args.begin(), args.end()});
}

}  // namespace

void setCallObserver(CallObserver* o) {
  observer = o;
  setEntryPointHook(o != nullptr ? &toObserver : nullptr);
}

}  // namespace qtm614::tmex
