/*
 * Ties each neutral control to one Qt widget. A change in the control reaches the widget through
 * refresh, which is told the property and reads the new value from the control; the user's input
 * goes back through signals connected in the constructors. Derived peers handle the properties
 * special to their widget and leave the rest to the base, which places the widget. For auto-size
 * rows the size can also flow back, from the widget's size hint into the control's bounds.
 */
#include "platform/gui/qt/qt_control_peers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include "platform/gui/form.h"
#include "platform/gui/qt/qt_fonts.h"
#include "platform/gui/qt/qt_form_peer.h"

namespace qtm614 {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

enum class FitHeight { Yes, No };

// Sets the width of control, and with FitHeight::Yes its height, to what its widget needs for its
// text: a face taller than the layout's row would otherwise lose its descenders. A check box keeps
// the row's height, which its box needs.
void fitToWidget(Control& control, const QWidget& widget, FitHeight height) {
  Rect bounds = control.bounds();
  const QSize needed = widget.sizeHint();
  bounds.width = needed.width();
  if (height == FitHeight::Yes) bounds.height = needed.height();
  // Left and top are unchanged, so a label 60 pixels wide that needs 75 grows to the right.
  control.setBounds(bounds);
}

}  // namespace

void setUpControlWidget(QWidget& widget, const Control& control) {
  const LayoutRow& row = control.row();
  widget.setObjectName(QString::fromLatin1(row.name));
  // A widget without a font of its own inherits the form window's, which FormWindow sets to the
  // same window face.
  if (row.font != FontKind::Window) widget.setFont(layoutFont(row.font));
  if (drawnInBlack(row.font)) {
    // Both roles are set because widgets differ in the one they draw with: labels use WindowText,
    // MemoView uses Text.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    widget.setPalette(palette);
  }
  // A negative tab order keeps the widget from taking focus by Tab or by click. The others are
  // only noted here; the form peer links them in order when it is shown.
  if (row.tabOrder < 0) {
    widget.setFocusPolicy(Qt::NoFocus);
  } else if (auto* form = dynamic_cast<QtFormPeer*>(control.form().peer())) {
    form->addTabStop(&widget, row.tabOrder);
  }
  const Rect& b = control.bounds();
  widget.setGeometry(b.left, b.top, b.width, b.height);
}

QtControlPeer::QtControlPeer(Control& control, QWidget* widget)
    : control_(control), widget_(widget) {}

// The form's window may have deleted its child widget first. The QPointer is null then, and
// deleting null does nothing.
QtControlPeer::~QtControlPeer() { delete widget_.data(); }

// Other properties are dropped here, so a derived peer must handle each one its widget is to
// follow.
void QtControlPeer::refresh(Property what) {
  if (what == Property::Geometry) applyGeometry();
}

void QtControlPeer::applyGeometry() {
  if (widget_.isNull()) return;
  const Rect& b = control_.bounds();
  const QRect wanted(b.left, b.top, b.width, b.height);
  // Bounds already in place cause no call, so this may be repeated at no cost.
  if (widget_->geometry() != wanted) widget_->setGeometry(wanted);
}

// The base is initialised before the members, so widget() already returns the new button when
// push_ is set from it.
QtButtonPeer::QtButtonPeer(Button& button, QWidget* parent)
    : QtControlPeer(button, new QPushButton(qs(button.caption()), parent)),
      button_(button),
      push_(static_cast<QPushButton*>(widget())) {
  setUpControlWidget(*push_, button);
  push_->setEnabled(button.isEnabled());
  // push_ is also the context object: the connection ends with the widget, which the peer's
  // destructor deletes at the latest, so the captured pointer does not outlive the peer.
  QObject::connect(push_, &QPushButton::clicked, push_, [this] { button_.userClick(); });
}

void QtButtonPeer::refresh(Property what) {
  switch (what) {
    case Property::Text:
      push_->setText(qs(button_.caption()));
      break;
    case Property::Enabled:
      push_->setEnabled(button_.isEnabled());
      break;
    default:
      QtControlPeer::refresh(what);
  }
}

QtEditPeer::QtEditPeer(EditBox& box, QWidget* parent)
    : QtControlPeer(box, new QLineEdit(qs(box.text()), parent)),
      box_(box),
      edit_(static_cast<QLineEdit*>(widget())) {
  setUpControlWidget(*edit_, box);
  // textEdited comes from typing only; a text set from code shows without being typed again.
  QObject::connect(edit_, &QLineEdit::textEdited, edit_,
                   [this](const QString& text) { box_.userTyped(text.toStdString()); });
}

void QtEditPeer::refresh(Property what) {
  if (what != Property::Text) {
    QtControlPeer::refresh(what);
    return;
  }
  // The text just typed is already shown; leave it, and the cursor, alone.
  const QString text = qs(box_.text());
  if (edit_->text() != text) edit_->setText(text);
}

QtLabelPeer::QtLabelPeer(Label& label, QWidget* parent)
    : QtControlPeer(label, new QLabel(parent)),
      label_(label),
      qlabel_(static_cast<QLabel*>(widget())) {
  qlabel_->setTextFormat(Qt::PlainText);
  qlabel_->setText(qs(label.caption()));
  setUpControlWidget(*qlabel_, label);
  // Comes after setUpControlWidget, because the size hint depends on the font set there.
  fitToText();
}

void QtLabelPeer::refresh(Property what) {
  if (what == Property::Text) {
    qlabel_->setText(qs(label_.caption()));
    fitToText();
    return;
  }
  QtControlPeer::refresh(what);
}

void QtLabelPeer::fitToText() {
  if (label_.row().autoSize) fitToWidget(label_, *qlabel_, FitHeight::Yes);
  // Needed without auto-size as well, and after fitting it brings the widget to the bounds just
  // stored.
  applyGeometry();
}

QtCheckBoxPeer::QtCheckBoxPeer(CheckBox& box, QWidget* parent)
    : QtControlPeer(box, new QCheckBox(qs(box.caption()), parent)),
      box_(box),
      check_(static_cast<QCheckBox*>(widget())) {
  setUpControlWidget(*check_, box);
  check_->setChecked(box.isChecked());
  fitToText();
  // clicked comes from the user only (mouse or space bar), not from setChecked.
  QObject::connect(check_, &QCheckBox::clicked, check_,
                   [this](bool checked) { box_.userToggled(checked); });
}

void QtCheckBoxPeer::refresh(Property what) {
  if (what == Property::Checked) {
    check_->setChecked(box_.isChecked());
    return;
  }
  QtControlPeer::refresh(what);
}

void QtCheckBoxPeer::fitToText() {
  if (box_.row().autoSize) fitToWidget(box_, *check_, FitHeight::No);
  applyGeometry();
}

}  // namespace qtm614
