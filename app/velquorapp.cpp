#include "app/velquorapp.h"

#include "app/commentdialog.h"
#include "app/mainwindow.h"
#include "data/settings.h"
#include "plots/xybase.h"

TVelquorApp::TVelquorApp()
{
    const TIniReadScope oneRead;
    m_main = std::make_unique<TfrmMain>();
    frmMain = m_main.get();
    // The small windows are children of the main window, so they stay over it and go with it;
    // the about and release notes windows are made when first opened.
    frmComment = new TfrmComment(frmMain);
    frmMain->SetCommentWindow(frmComment);
    // Never shown: it keeps the panes' state, and its paint boxes move into the main window.
    m_xyBase = std::make_unique<TfrmXYBase>();
    frmXYBase = m_xyBase.get();
    frmMain->SetPlotHolder(frmXYBase);
}

TVelquorApp::~TVelquorApp() = default;

TfrmAbout* TVelquorApp::About() const
{
    return frmMain->AboutWindow();
}

TfrmWhatsNew* TVelquorApp::WhatsNew() const
{
    return frmMain->WhatsNewWindow();
}
