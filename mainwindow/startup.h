#pragma once

class QApplication;

// Loads the resource bundle: call once before any resource is used.
void initVantrelResources();

// The application font (":/assets/DejaVuSans.ttf" at 12 points) and the Fusion style.
void applyApplicationLook(QApplication &app);
