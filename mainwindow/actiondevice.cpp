#include "mainwindow/actiondevice.h"

#include "mainwindow/mainwindow.h"

#include "mainwindow/devicetable.h"

ActionDevice::ActionDevice(MainWindow *window)
    : m_window(window)
{
    QTableWidget *table = window->deviceTable;
    const int row = table ? table->currentRow() : -1;
    // No row: getadb() answers as without a pin (its box, "error"). A record
    // that cannot be read is told once, by the selection check or getadb().
    MainWindow::ActionPin pin;
    if (row >= 0 && table->item(row, 0)) {
        pin.description = table->item(row, 0)->text();
        pin.adb = window->selectedDeviceAdb(&pin.readError);
    }
    window->actionDevices.append(pin);
}

ActionDevice::~ActionDevice()
{
    if (m_window && !m_window->actionDevices.isEmpty())
        m_window->actionDevices.removeLast();
}
