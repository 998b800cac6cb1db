#pragma once
// The peers of the plain controls: a QPushButton, QLineEdit, QLabel or QCheckBox, a child of the
// form's window. They show what the neutral control holds and hand the user's input to it.

#include <QPointer>
#include <QWidget>

#include "platform/gui/backend.h"
#include "platform/gui/control.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qtm614 {

class QtControlPeer : public ControlPeer {
 public:
  // Takes the widget, which the form's window already holds as its child.
  QtControlPeer(Control& control, QWidget* widget);
  ~QtControlPeer() override;
  void refresh(Property what) override;

  QWidget* widget() const { return widget_; }

 protected:
  void applyGeometry();
  Control& control_;

 private:
  QPointer<QWidget> widget_;
};

class QtButtonPeer : public QtControlPeer {
 public:
  QtButtonPeer(Button& button, QWidget* parent);
  void refresh(Property what) override;

 private:
  Button& button_;
  QPushButton* push_;
};

class QtEditPeer : public QtControlPeer {
 public:
  QtEditPeer(EditBox& box, QWidget* parent);
  void refresh(Property what) override;

 private:
  EditBox& box_;
  QLineEdit* edit_;
};

class QtLabelPeer : public QtControlPeer {
 public:
  QtLabelPeer(Label& label, QWidget* parent);
  void refresh(Property what) override;

 private:
  // An auto-size label takes the width of its text.
  void fitToText();
  Label& label_;
  QLabel* qlabel_;
};

class QtCheckBoxPeer : public QtControlPeer {
 public:
  QtCheckBoxPeer(CheckBox& box, QWidget* parent);
  void refresh(Property what) override;

 private:
  void fitToText();
  CheckBox& box_;
  QCheckBox* check_;
};

// What every peer widget gets from its row: object name, face, colour, focus and place.
void setUpControlWidget(QWidget& widget, const Control& control);

}  // namespace qtm614
