#include "kodi/editordialog.h"
#include "core/process.h"
#include "kodi/editortext.h"
#include "kodi/searchDialog.h"
#include "ui_editorDialog.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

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
    ui->editorBrowser->load(text);
}

void editorDialog::setFileName(const QString &name)
{
    ui->editorfilename->setText(name);
}

QString editorDialog::getText() const
{
    return ui->editorBrowser->text();
}

bool editorDialog::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    // The widget holds no zero character: the text ends before the first zero byte.
    setText(decodeOutput(bytes));
    m_fileBytes = bytes;
    m_fileText = ui->editorBrowser->loaded();
    return true;
}

bool editorDialog::writeFile(const QString &path) const
{
    const QString text = getText();
    // Bytes that are not UTF-8 survive an untouched text only as they were read.
    const QByteArray bytes = !m_fileBytes.isNull() && text == m_fileText ? m_fileBytes : text.toUtf8();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool whole = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return whole && file.error() == QFileDevice::NoError;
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
