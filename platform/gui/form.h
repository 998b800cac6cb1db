#pragma once
// A window with the life cycle the program's windows rely on: a creation event once the layout is
// built, an activation event (also without a window manager), and a close event whose handler can
// keep the window open. Closing the main form ends the application; other forms stay until then.

#include <QWidget>
#include <memory>

namespace qtm614 {

// What a close handler leaves: Free closes the window, None keeps it open.
enum class CloseAction { None, Free };

class Form : public QWidget {
  Q_OBJECT

 public:
  explicit Form(QWidget* parent = nullptr);
  ~Form() override;

  // The first form made while no main form exists becomes the main form.
  bool isMainForm() const;
  // True once a close request has gone through; later requests are ignored.
  bool isClosed() const { return closed_; }

  // Emits formCreate(). Called once by createForm(), after the layout is built.
  void runCreate();

 signals:
  void formCreate();
  void formActivate();
  void formClose(qtm614::CloseAction& action);

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  // Emits formActivate(); every activation does, and the fallback after the first show.
  void runActivate();

  bool shownOnce_ = false;
  bool activatedOnce_ = false;
  bool closeRunning_ = false;
  bool closed_ = false;
};

// Makes a form: its constructor builds the layout, reference is set to it, then the creation
// event runs (so the creation handlers already find the form through reference).
template <class T>
std::unique_ptr<T> createForm(T*& reference) {
  auto form = std::make_unique<T>();
  reference = form.get();
  form->runCreate();
  return form;
}

}  // namespace qtm614
