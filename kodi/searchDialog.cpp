/*
 * Builds the Find/Replace dialog in code: two line edits with their labels, above a Cancel/OK row
 * where Cancel rejects and OK accepts. The caller reads the two fields with getFind and getReplace
 * after exec returns.
 */
#include "kodi/searchDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

searchDialog::searchDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Find/Replace"));
    resize(275, 206);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *layout = new QVBoxLayout(this);
    auto *findLabel = new QLabel(QStringLiteral("Find:"), this);
    fstring = new QLineEdit(this);
    fstring->setObjectName(QStringLiteral("fstring"));
    auto *replaceLabel = new QLabel(QStringLiteral("Replace with:"), this);
    rstring = new QLineEdit(this);
    rstring->setObjectName(QStringLiteral("rstring"));
    scancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    scancelButton->setObjectName(QStringLiteral("scancelButton"));
    pushButton_2 = new QPushButton(QStringLiteral("OK"), this);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    // As the default button, OK is also pressed by Enter in either field.
    pushButton_2->setDefault(true);

    layout->addWidget(findLabel);
    layout->addWidget(fstring);
    layout->addWidget(replaceLabel);
    layout->addWidget(rstring);
    // The stretch takes any extra height, so the fields stay at the top and the buttons at the
    // bottom.
    layout->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(scancelButton);
    buttons->addWidget(pushButton_2);
    layout->addLayout(buttons);

    connect(scancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(pushButton_2, &QPushButton::clicked, this, &QDialog::accept);
}

// Every widget was created with the dialog as its parent, so Qt deletes them with it and this
// destructor has nothing left to free.
searchDialog::~searchDialog() = default;

QString searchDialog::getFind() const
{
    return fstring->text();
}

QString searchDialog::getReplace() const
{
    return rstring->text();
}
