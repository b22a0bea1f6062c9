#include "app/velquorapp.h"

#include "app/about.h"
#include "app/mainwindow.h"
#include "app/whatsnew.h"

TVelquorApp::TVelquorApp()
{
    m_main = std::make_unique<TfrmMain>();
    frmMain = m_main.get();
    CreateCommentWindow();
    // The small windows are children of the main window, so they stay over it and go with it.
    frmAbout = new TfrmAbout(frmMain);
    frmMain->SetAboutWindow(frmAbout);
    CreatePlotHolder();
    frmWhatsNew = new TfrmWhatsNew(frmMain);
    frmMain->SetWhatsNewWindow(frmWhatsNew);
}

TVelquorApp::~TVelquorApp() = default;

void TVelquorApp::CreateCommentWindow()
{
    // seam files/: TfrmComment
}

void TVelquorApp::CreatePlotHolder()
{
    // seam plots/: TfrmXYBase
}
