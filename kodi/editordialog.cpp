#include "kodi/editordialog.h"

#include "core/messageboxes.h"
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
    ui->editorBrowser->load(m_fileForm.text, m_fileForm.standIns);
    m_fileForm.text.clear();
    m_fileBytes = bytes;
    m_fileText = ui->editorBrowser->loaded();
    return true;
}

bool editorDialog::writeFile(const QString &path) const
{
    EditorFile form = m_fileForm;
    form.standIns.clear();
    form.text = ui->editorBrowser->text(&form.standIns);
    // The same characters may stand for other bytes: a symbol typed over a stand-in.
    const bool untouched = form.text == m_fileText && form.standIns == m_fileForm.standIns;
    // m_fileBytes stays null until a readFile succeeds, so a dialog filled only by setText always
    // encodes its current text.
    const QByteArray bytes = !m_fileBytes.isNull() && untouched ? m_fileBytes : editorFileBytes(form);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write, a failed flush or an error raised by close makes the result false.
    const bool whole = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return whole && file.error() == QFileDevice::NoError;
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
    const QString find = search.getFind();
    const QString replace = search.getReplace();
    // Both empty would replace nothing, and returning here keeps the "not found" box from showing.
    if (find.isEmpty() && replace.isEmpty())
        return;
    if (ui->editorBrowser->replaceAll(find, replace) == 0)
        Boxes::information(this, QString(),
                           QStringLiteral("\"") + find + QStringLiteral("\" was not found. Nothing was replaced."),
                           QMessageBox::Ok);
}
