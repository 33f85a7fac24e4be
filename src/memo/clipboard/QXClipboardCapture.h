/** @file QXClipboardCapture.h
 *  Clipboard capture: while it is on, every text that enters the system clipboard is pasted into
 *  the editor (or its split partner when that is the active view), followed by a line break.
 *  Copies made in the editor itself and data that password managers mark as secret are left
 *  out. Owned by the editor; the clipboard's change signal drives it. */
#pragma once

#include <QMetaObject>

class QMimeData;

namespace wexo {

class TQXMemo;

class TQXClipboardCapture {
public:
  explicit TQXClipboardCapture(TQXMemo& memo) noexcept : M(memo) {}
  ~TQXClipboardCapture();
  TQXClipboardCapture(const TQXClipboardCapture&) = delete;
  TQXClipboardCapture& operator=(const TQXClipboardCapture&) = delete;

  /** Starts listening to the clipboard; nothing without an application or when listening. */
  void Start();
  void Stop();
  [[nodiscard]] bool Active() const { return static_cast<bool>(FConnection); }

  /** One change of the clipboard. Never throws. */
  void ClipboardChanged() noexcept;

  /** Whether a password manager marked the data as secret. */
  [[nodiscard]] static bool IsSecret(const QMimeData& data);

private:
  TQXMemo& M;
  QMetaObject::Connection FConnection;
};

}  // namespace wexo
