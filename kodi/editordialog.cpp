#include "kodi/editordialog.h"
#include "kodi/searchDialog.h"
#include "ui_editorDialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextDocument>

editorDialog::editorDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::editorDialog)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

editorDialog::~editorDialog()
{
    delete ui;
}

void editorDialog::setText(const QString &text)
{
    ui->editorBrowser->setPlainText(text);
}

void editorDialog::setFileName(const QString &name)
{
    ui->editorfilename->setText(name);
}

QString editorDialog::getText() const
{
    // toPlainText() would turn non-breaking spaces into blanks; the raw text
    // keeps every character and marks line ends as paragraph separators, and a
    // line break typed with Shift+Enter as a line separator.
    QString text = ui->editorBrowser->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

QString editorDialog::replaceAll(QString text, const QString &find, const QString &replace)
{
    if (find.isEmpty() && replace.isEmpty())
        return text;
    return text.replace(find, replace, Qt::CaseSensitive);
}

void editorDialog::on_copyButton_clicked()
{
    QGuiApplication::clipboard()->setText(getText());
}

void editorDialog::on_searchButton_clicked()
{
    searchDialog search;
    if (search.exec() != QDialog::Accepted)
        return;
    setText(replaceAll(getText(), search.getFind(), search.getReplace()));
}
