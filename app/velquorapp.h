#pragma once
// The program's windows, created once in their fixed order and kept until the end.
#include <memory>

class TfrmAbout;
class TfrmComment;
class TfrmMain;
class TfrmWhatsNew;
class TfrmXYBase;

class TVelquorApp {
public:
    // The application object must exist and SetProgramPath must have been called.
    TVelquorApp();
    ~TVelquorApp();

    TfrmMain* frmMain = nullptr;
    TfrmComment* frmComment = nullptr;
    // made when first asked for
    TfrmAbout* About() const;
    TfrmXYBase* frmXYBase = nullptr;
    TfrmWhatsNew* frmWhatsNew = nullptr;

private:
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<TfrmXYBase> m_xyBase;
};
