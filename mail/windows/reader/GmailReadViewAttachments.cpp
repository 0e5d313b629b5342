#include "app/TextTrim.h"
#include "mail/windows/reader/AttachmentCache.h"
#include "mail/windows/reader/GmailReadView.h"
#include "mail/windows/reader/ReaderExport.h"
#include "platform/BackgroundQueue.h"
#include "platform/ByteCountFormat.h"
#include "platform/Button.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/SavePanel.h"
#include "platform/ScrollView.h"
#include "platform/StackView.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TypeRegistry.h"
#include "platform/Workspace.h"


namespace mail {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

// A chip: a click opens the attachment, a secondary click offers Save As… and Reveal In Finder.
class AttachmentChip : public platform::Button {
 public:
  using Button::Button;
  std::shared_ptr<platform::Menu> contextMenu;

  void rightMouseDown(const platform::Event&) override {
    if (!contextMenu) return;
    const platform::Rect onScreen = convertToScreen(bounds());
    contextMenu->popUp(nullptr, platform::Point{onScreen.minX(), onScreen.minY()});
  }
};

// The chips side by side in a scroll view that scrolls sideways.
class AttachmentStrip : public platform::ScrollView {
 public:
  platform::StackView* row = nullptr;
  void layout() override {
    ScrollView::layout();
    if (!row) return;
    const platform::Size size = row->fittingSize();
    row->setFrame(platform::Rect::make(0, 0, std::max(size.width, frame().width()), frame().height()));
    row->layout();
  }

 protected:
  void didResize(platform::Size oldSize) override {
    ScrollView::didResize(oldSize);
    layout();
  }
};

}  // namespace

std::string GmailReadView::attachmentSymbol(std::string_view mimeType, std::string_view filename) {
  const std::string type = lower(mimeType);
  if (type.starts_with("image/")) return "photo";
  if (type == "application/pdf" || lower(filename).ends_with(".pdf")) return "doc.richtext";
  if (type.starts_with("video/")) return "film";
  if (type.starts_with("audio/")) return "music.note";
  if (type.find("zip") != std::string::npos || type.find("compressed") != std::string::npos ||
      type.find("tar") != std::string::npos) {
    return "doc.zipper";
  }
  if (type.starts_with("text/")) return "doc.text";
  return "doc";
}

std::string GmailReadView::byteCount(std::int64_t bytes) {
  return platform::ByteCountFormat::string(bytes, platform::ByteCountFormat::CountStyle::file);
}

std::string GmailReadView::chipTitle(const MailAttachment& attachment) {
  if (attachment.size < 1) return attachment.filename;
  return attachment.filename + "  \u00B7  " + byteCount(attachment.size);
}

std::unique_ptr<platform::View> GmailReadView::makeAttachmentStrip() {
  auto row = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  row->setSpacing(8);
  chips_.clear();
  const platform::WeakRef<GmailReadView> weak = this;
  for (std::size_t index = 0; index < visibleAttachments.size(); ++index) {
    const MailAttachment& item = visibleAttachments[index];
    auto chip = std::make_unique<AttachmentChip>(chipTitle(item));
    chip->setImage(platform::SymbolCatalogue::symbol(attachmentSymbol(item.mimeType, item.filename)));
    chip->setImagePosition(platform::ImagePosition::imageLeading);
    chip->setBezelStyle(platform::BezelStyle::rounded);
    chip->setToolTip(item.filename);
    chip->setHuggingPriority(1000, platform::Orientation::horizontal);
    chip->setAction([weak, index] {
      if (GmailReadView* self = weak.get()) self->attachmentClicked(index);
    });
    chip->contextMenu = std::make_shared<platform::Menu>();
    chip->contextMenu->addItem("Save As\u2026", [weak, index](platform::MenuItem&) {
      if (GmailReadView* self = weak.get()) self->attachmentSaveAs(index);
    });
    chip->contextMenu->addItem("Reveal In Finder", [weak, index](platform::MenuItem&) {
      if (GmailReadView* self = weak.get()) self->attachmentReveal(index);
    });
    chips_.push_back(&row->addArrangedSubview(std::move(chip)));
  }
  auto strip = std::make_unique<AttachmentStrip>();
  strip->setDrawsBackground(false);
  strip->setHasVerticalScroller(false);
  strip->row = &strip->setDocumentView(std::move(row));
  return strip;
}

std::string GmailReadView::saveType(const MailAttachment& item) {
  // The name's extension when the system knows it, else the message's MIME type when the
  // system knows that, else plain data.
  constexpr std::string_view kPlainData = "application/octet-stream";
  const std::string byName = platform::TypeRegistry::mimeType(item.filename);
  if (byName != kPlainData) return byName;
  std::string type = lower(item.mimeType.substr(0, item.mimeType.find(';')));
  type = TextTrim::whitespaceAndNewlines(type);
  if (!type.empty() && platform::TypeRegistry::preferredExtension(type)) return type;
  return std::string(kPlainData);
}

const MailAttachment* GmailReadView::attachment(std::size_t index) const {
  return index < visibleAttachments.size() ? &visibleAttachments[index] : nullptr;
}

void GmailReadView::attachmentClicked(std::size_t index) {
  const MailAttachment* item = attachment(index);
  if (!item) return;
  downloadToCache(*item, [](const std::string& path) { platform::Workspace::open("file://" + path); });
}

void GmailReadView::attachmentReveal(std::size_t index) {
  const MailAttachment* item = attachment(index);
  if (!item) return;
  downloadToCache(*item, [](const std::string& path) { platform::Workspace::activateFileViewerSelecting({path}); });
}

void GmailReadView::downloadToCache(const MailAttachment& item, std::function<void(const std::string& path)> done) {
  if (item.id.empty() || downloadingAttachmentIDs.contains(item.id) || !callbacks.onFetchAttachment) return;
  downloadingAttachmentIDs.insert(item.id);
  const platform::WeakRef<GmailReadView> weak = this;
  // The cache folder is named by account, message and attachment, so part ids that repeat
  // between messages never share a file.
  const AttachmentCache::Key key{message.envelope.accountId, message.envelope.id, item.id};
  const std::string id = item.id;
  const std::string filename = item.filename;
  platform::MainQueue::async([weak, item, key, id, filename, done = std::move(done)] {
    GmailReadView* self = weak.get();
    if (!self) return;
    const auto failed = [weak, id](const std::string& description) {
      if (GmailReadView* reader = weak.get()) {
        reader->downloadingAttachmentIDs.erase(id);
        reader->presentSaveError(description, "Couldn\u2019t open the attachment");
      }
    };
    self->callbacks.onFetchAttachment(item, [weak, key, id, filename, done, failed](MailResult<MessageBytes> bytes) {
      if (!bytes) {
        failed(describe(bytes.error()));
        return;
      }
      AttachmentCache::store(std::string(bytes->begin(), bytes->end()), key, filename,
                             [weak, id, done, failed](AttachmentCache::StoreResult stored) {
                               if (!stored) {
                                 failed(stored.error().message);
                                 return;
                               }
                               if (GmailReadView* reader = weak.get()) reader->downloadingAttachmentIDs.erase(id);
                               if (done) done(*stored);
                             });
    });
  });
}

void GmailReadView::attachmentSaveAs(std::size_t index) {
  const MailAttachment* found = attachment(index);
  if (!found) return;
  const MailAttachment item = *found;
  platform::SavePanel panel;
  panel.title = "Save Attachment";
  panel.canCreateDirectories = true;
  panel.isExtensionHidden = false;
  panel.allowedContentTypes = {saveType(item)};
  panel.nameFieldStringValue = ReaderExport::safeAttachmentName(item.filename);
  auto self = std::static_pointer_cast<GmailReadView>(shared_from_this());
  runSavePanel(panel, [self, item](const std::string& path) {
    if (!self->callbacks.onFetchAttachment) return;
    self->callbacks.onFetchAttachment(item, [self, path](MailResult<MessageBytes> bytes) {
      if (!bytes) {
        self->presentSaveError(describe(bytes.error()), "Couldn\u2019t save the attachment");
        return;
      }
      // writeAttachment: atomically, off the main thread, then marked as downloaded.
      platform::BackgroundQueue::async(platform::QualityOfService::utility, [self, path, data = std::move(*bytes)] {
        auto written = platform::Files::writeAtomically(
            path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), platform::Files::kPlainFile);
        if (written) AttachmentCache::applyQuarantine(path);
        platform::MainQueue::async([self, failure = written ? std::string() : written.error().message] {
          if (!failure.empty()) self->presentSaveError(failure, "Couldn\u2019t save the attachment");
        });
      });
    });
  });
}

}  // namespace mail
