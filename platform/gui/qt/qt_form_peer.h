#pragma once
// A form's peer: a top-level QWidget whose client area has the form's size. It reports the
// activations, the close box and the user's resizing to the neutral form.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/backend.h"
#include "platform/gui/form.h"

namespace qtm614 {

class FormWindow : public QWidget {
 public:
  explicit FormWindow(Form& form);

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  Form& form_;
  bool shownOnce_ = false;
};

class QtFormPeer : public FormPeer {
 public:
  explicit QtFormPeer(Form& form);
  ~QtFormPeer() override;
  void refresh(Property what) override;
  void show() override;
  void hide() override;

  QWidget* window() const { return window_.get(); }
  // A control that takes focus; the chain follows the layout's tab order from the first show on.
  void addTabStop(QWidget* widget, int tabOrder);

 private:
  void applyTabOrder();

  Form& form_;
  std::unique_ptr<FormWindow> window_;
  std::vector<std::pair<int, QPointer<QWidget>>> tabStops_;
  bool tabOrderApplied_ = false;
};

}  // namespace qtm614
