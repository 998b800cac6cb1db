#pragma once
// The neutral toolkit's tests: the headless backend on a virtual clock, installed for each test,
// and a form built from a test's own layout with handlers it names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock/virtual_clock.h"
#include "platform/gui/application.h"
#include "platform/gui/form.h"
#include "platform/gui/headless/headless_backend.h"

namespace gui_tests {

class TestForm : public qtm614::Form {
 public:
  explicit TestForm(const qtm614::FormLayout& layout) : Form(layout) {}
  using Form::build;
};

class GuiFixture : public ::testing::Test {
 protected:
  GuiFixture() : ui(*clock) { qtm614::installBackend(&ui); }
  ~GuiFixture() override { qtm614::installBackend(nullptr); }

  qtm614::ScopedVirtualClock clock;
  qtm614::HeadlessBackend ui;
};

}  // namespace gui_tests
