#pragma once
// Lets every pending window message through once, then returns.

namespace qtm614 {

void processMessages();

}  // namespace qtm614
