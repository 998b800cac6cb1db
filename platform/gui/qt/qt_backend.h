#pragma once
// The Qt 6 Widgets backend: QWidget peers, Qt's event loop as the message loop and pump,
// QMessageBox for the modal boxes.

#include <QApplication>
#include <QWidget>
#include <memory>

#include "platform/gui/backend.h"
#include "platform/gui/control.h"
#include "platform/gui/form.h"

namespace qtm614 {

class QtBackend : public Backend {
 public:
  // Starts Qt with the program's arguments, or shares the QApplication that runs already.
  QtBackend(int& argc, char** argv);
  ~QtBackend() override;

  std::unique_ptr<FormPeer> createFormPeer(Form& form) override;
  std::unique_ptr<ControlPeer> createControlPeer(Control& control) override;
  void processMessages() override;
  void showMessageBox(const std::string& title, const std::string& text) override;
  SaveFailedChoice askAfterFailedSave(const std::string& title, const std::string& text) override;
  std::string executablePath() override;

 protected:
  int runLoop() override;
  void endLoop() override;

 private:
  std::unique_ptr<QApplication> ownApplication_;
};

// The window that shows form, or the widget that shows control, on this backend; nullptr when
// it has no Qt peer (timers have none).
QWidget* qtWindow(const Form& form);
QWidget* qtWidget(const Control& control);

}  // namespace qtm614
