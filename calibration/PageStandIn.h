#pragma once
// The contents of a page that is not built yet: its name in the middle.

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

inline QLabel* AddStandInLabel(QWidget* page, const QString& text)
{
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(text, page);
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QStringLiteral("standInLabel"));
    layout->addWidget(label);
    return label;
}
