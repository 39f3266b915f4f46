// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/status_controls.h"

#include "windows/named.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>

namespace tarvodex::windows {

QLabel* MessageLabel(const char* name, const QString& role) {
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setAccessibleDescription(role);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void Announce(QLabel* label, const QString& text) {
    if (label->text() == text)
        return;
    label->setText(text);
    QAccessibleEvent event(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

QPushButton* Button(const char* name, const QString& caption) {
    auto* button = Named(new QPushButton(caption), name, QString(caption).remove(u'&'));
    button->setAutoDefault(false);
    return button;
}

} // namespace tarvodex::windows
