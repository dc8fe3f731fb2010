#include "kodi/editordialog.h"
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
    // The edited file's device path.
    ui->editorfilename->setTextFormat(Qt::PlainText);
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
    m_fileForm = editorFileFromBytes(bytes);
    setText(m_fileForm.text);
    m_fileForm.text.clear();
    m_fileBytes = bytes;
    m_fileText = ui->editorBrowser->loaded();
    return true;
}

bool editorDialog::writeFile(const QString &path) const
{
    const QString text = getText();
    EditorFile form = m_fileForm;
    form.text = text;
    const QByteArray bytes = !m_fileBytes.isNull() && text == m_fileText ? m_fileBytes : editorFileBytes(form);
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
    if (!find.isEmpty())
        return text.replace(find, replace, Qt::CaseSensitive);
    // Never between the two halves of a line end or of a character.
    QString result;
    result.reserve(text.size() * (replace.size() + 1) + replace.size());
    for (int i = 0; i < text.size(); ++i) {
        result += replace;
        result += text.at(i);
        if (i + 1 < text.size()
            && ((text.at(i) == QLatin1Char('\r') && text.at(i + 1) == QLatin1Char('\n'))
                || (text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate())))
            result += text.at(++i);
    }
    return result + replace;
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
