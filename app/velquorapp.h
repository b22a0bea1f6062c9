#pragma once
// The program's windows, kept until the end: made in their fixed order at the start,
// the about and release notes windows when first opened.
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
    TfrmAbout* About() const;   // made when first asked for
    TfrmXYBase* frmXYBase = nullptr;
    TfrmWhatsNew* WhatsNew() const;   // made when first asked for

private:
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<TfrmXYBase> m_xyBase;
};
