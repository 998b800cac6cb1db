#include "platform/gui/form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWindow>
#include <vector>

namespace {

// A form whose handlers count their calls; its close handler keeps it open while keepOpen is set.
class CountingForm : public qtm614::Form {
 public:
  CountingForm() {
    connect(this, &Form::formCreate, this, [this] { ++creates; });
    connect(this, &Form::formActivate, this, [this] { ++activations; });
    connect(this, &Form::formClose, this, [this](qtm614::CloseAction& action) {
      ++closes;
      if (keepOpen) action = qtm614::CloseAction::None;
      if (closeAgainInside) close();
    });
  }
  int creates = 0;
  int activations = 0;
  int closes = 0;
  bool keepOpen = false;
  bool closeAgainInside = false;
};

TEST(Form, TheFirstFormMadeIsTheMainForm) {
  CountingForm* ref = nullptr;
  auto first = qtm614::createForm(ref);
  auto second = qtm614::createForm(ref);
  EXPECT_TRUE(first->isMainForm());
  EXPECT_FALSE(second->isMainForm());
  first.reset();
  auto third = qtm614::createForm(ref);
  EXPECT_TRUE(third->isMainForm()) << "a new main form once the old one is gone";
  EXPECT_FALSE(second->isMainForm());
}

class Probe : public CountingForm {
 public:
  Probe();
  bool sawReference = false;
};
Probe* probeRef = nullptr;
Probe::Probe() {
  connect(this, &Form::formCreate, this, [this] { sawReference = (probeRef == this); });
}

TEST(Form, CreationRunsOnceWithTheReferenceAlreadySet) {
  auto form = qtm614::createForm(probeRef);
  EXPECT_EQ(probeRef, form.get());
  EXPECT_TRUE(form->sawReference);
  EXPECT_EQ(form->creates, 1);
  probeRef = nullptr;
}

TEST(Form, MainFormClosesOnceAndLaterRequestsDoNothing) {
  CountingForm* ref = nullptr;
  auto form = qtm614::createForm(ref);
  form->show();
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(form->isClosed());
  EXPECT_FALSE(form->isVisible());
  form->show();
  EXPECT_FALSE(form->close()) << "a second request is ignored";
  EXPECT_EQ(form->closes, 1);
}

TEST(Form, ARequestDuringTheCloseHandlerIsIgnored) {
  CountingForm* ref = nullptr;
  auto form = qtm614::createForm(ref);
  form->closeAgainInside = true;
  EXPECT_TRUE(form->close());
  EXPECT_EQ(form->closes, 1);
}

TEST(Form, AHandlerCanKeepTheWindowOpen) {
  CountingForm* ref = nullptr;
  auto form = qtm614::createForm(ref);
  form->show();
  form->keepOpen = true;
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->isClosed());
  form->keepOpen = false;
  EXPECT_TRUE(form->close());
  EXPECT_EQ(form->closes, 2);
}

TEST(Form, OtherFormsStayUntilTheApplicationEnds) {
  CountingForm* ref = nullptr;
  auto mainForm = qtm614::createForm(ref);
  auto other = qtm614::createForm(ref);
  other->show();
  EXPECT_FALSE(other->close());
  EXPECT_TRUE(other->isVisible());
  EXPECT_EQ(other->closes, 0);
}

TEST(Form, TheCloseBoxRunsTheSameHandler) {
  CountingForm* ref = nullptr;
  auto form = qtm614::createForm(ref);
  form->show();
  EXPECT_TRUE(form->windowHandle()->close());
  EXPECT_EQ(form->closes, 1);
  EXPECT_TRUE(form->isClosed());
}

TEST(Form, TheFirstShowActivatesTheWindow) {
  CountingForm* ref = nullptr;
  auto form = qtm614::createForm(ref);
  EXPECT_EQ(form->activations, 0);
  form->show();
  for (int i = 0; i < 20 && form->activations == 0; ++i) QApplication::processEvents();
  EXPECT_GE(form->activations, 1);
}

}  // namespace
