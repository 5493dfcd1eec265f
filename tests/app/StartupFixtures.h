// Fixtures of the start-up windows' tests: a page-templates gallery page with its template
// files, found through the template finder while the fixture lives, and a welcome host
// that records what it was asked to do.
#pragma once

#include "app/TemplatePack.h"
#include "app/ui/WelcomeDlg.h"
#include "documents/FolioDoc.h"
#include "objects/GraphicObject.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

namespace startup_test {

struct STemplateItem {
    QString keyword; // "Page Wizard Type"
    QString prompt;  // "Page Wizard Prompt Text"
    QString file;    // the template file written into the folder; empty: none
    QColor thumbnail;
};

// A gallery page of template thumbnails in dir/Browsers/WizDt and the templates in
// dir/Templates; installed as the page-templates item while the object lives.
class CTemplateFixture {
  public:
    explicit CTemplateFixture(const std::vector<STemplateItem>& items, CSize templateSize = CSize(960, 720))
    {
        EXPECT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("Templates"));
        QDir().mkpath(folder);
        QDir().mkpath(dir.filePath(QStringLiteral("Browsers")));
        galleryPage = dir.filePath(QStringLiteral("Browsers/WizDt"));
        CFolioDoc gallery;
        int x = 0;
        for (const STemplateItem& item : items) {
            auto picture = std::make_unique<CGraphicObject>(CRect(x, 0, x + 60, 80));
            QImage thumbnail(60, 80, QImage::Format_RGB32);
            thumbnail.fill(item.thumbnail);
            picture->SetFromBitmap(thumbnail);
            picture->SetWizardType(item.keyword);
            picture->SetWizardPrompt(item.prompt);
            gallery.AddObject(std::move(picture));
            x += 70;
            if (!item.file.isEmpty())
                WriteTemplate(folder + QLatin1Char('/') + item.file, templateSize, item.thumbnail);
        }
        gallery.SaveToFile(galleryPage);
        template_pack::InstallFinder([this] {
            return std::optional<template_pack::SPageTemplates>({galleryPage, folder});
        });
    }
    ~CTemplateFixture() { template_pack::InstallFinder({}); }
    CTemplateFixture(const CTemplateFixture&) = delete;
    CTemplateFixture& operator=(const CTemplateFixture&) = delete;

    // A page of that size with its background in the colour and one picture.
    static void WriteTemplate(const QString& path, CSize size, QColor colour)
    {
        CFolioDoc page;
        page.SetAutoResize(false);
        page.SetPageSize(size.cx, size.cy);
        page.SetBackgroundColor(COLORREF(colour.red() | (colour.green() << 8) | (colour.blue() << 16)));
        auto picture = std::make_unique<CGraphicObject>(CRect(10, 10, 110, 60));
        QImage image(100, 50, QImage::Format_RGB32);
        image.fill(Qt::black);
        picture->SetFromBitmap(image);
        page.AddObject(std::move(picture));
        page.SaveToFile(path);
    }

    QTemporaryDir dir;
    QString folder;
    QString galleryPage;
};

class CFakeWelcomeHost : public IWelcomeHost {
  public:
    void OnFileNew() override { log.append(QStringLiteral("new")); }
    void OnFileOpen() override { log.append(QStringLiteral("open")); }
    bool OpenWebSite(const QString& path) override
    {
        log.append(QStringLiteral("site ") + path);
        return true;
    }
    bool OpenTemplate(const QString& path) override
    {
        log.append(QStringLiteral("template ") + path);
        return templateOpens;
    }
    QStringList RecentFiles() const override { return recent; }

    QStringList recent;
    QStringList log;
    bool templateOpens = true;
};

} // namespace startup_test
