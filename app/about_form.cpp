/*
 * Builds the fixed-size About dialog: a picture from the application's resources is painted
 * stretched over the whole window, and a vertical layout of labels and an OK button sits on top of
 * it. Activating the link label calls AskAndOpenHomePage through RunCommand, and OK accepts the
 * dialog.
 */
#include "app/about_form.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/home_page.h"
#include "ui/error_display.h"

namespace ombrel {
namespace {

// Makes a bold, horizontally centred label in navy (0, 0, 128) at the given pixel size. The dialog
// passed as parent owns the label, so callers never delete it.
QLabel* NavyText(const QString& text, int pixels, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixels);
  font.setBold(true);
  label->setFont(font);
  QPalette colours = label->palette();
  colours.setColor(QPalette::WindowText, QColor(0, 0, 128));
  label->setPalette(colours);
  label->setAlignment(Qt::AlignHCenter);
  return label;
}

}  // namespace

Taboutforms::Taboutforms(QWidget* parent) : TForm(parent) {
  setObjectName(QStringLiteral("aboutforms"));
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(372, 248);
  SetHelpContext(1000);
  // The picture is stored as JPEG and decoded by Qt's image plug-in.
  picture_.load(QStringLiteral(":/ombrel/about.jpg"), "JPEG");

  auto* layout = new QVBoxLayout(this);
  layout->addSpacing(14);
  layout->addWidget(NavyText(QStringLiteral("Ombrel"), 40, this));
  layout->addWidget(NavyText(QStringLiteral("Version 1.2.1"), 16, this));
  // The stretch pushes the credits, link and button to the bottom of the window, away from the
  // title and version at the top.
  layout->addStretch();
  auto* maker = new QLabel(
      QStringLiteral("Made by the Ombrel developers.\n\u00A9 2026. All rights reserved."), this);
  maker->setAlignment(Qt::AlignHCenter);
  layout->addWidget(maker);
  link_ = new QLabel(QStringLiteral("<a href=\"home\">%1</a>").arg(QString::fromLatin1(kHomePage)),
                     this);
  link_->setAlignment(Qt::AlignHCenter);
  link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  layout->addWidget(link_);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  layout->addWidget(ok_, 0, Qt::AlignHCenter);
  // The activated link's target is ignored, so any activation leads to the same call.
  connect(link_, &QLabel::linkActivated, this, [] { RunCommand([] { AskAndOpenHomePage(); }); });
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

void Taboutforms::paintEvent(QPaintEvent* event) {
  // A picture that failed to decode is null, and the window is then drawn without it. The base
  // paint runs afterwards, so anything it draws lands over the picture.
  if (!picture_.isNull()) {
    QPainter painter(this);
    painter.drawPixmap(rect(), picture_);
  }
  TForm::paintEvent(event);
}

}  // namespace ombrel
