#pragma once
// The browser's save directory: a folder of the page's in-memory file system kept in the
// browser's IndexedDB. It is read back before the game starts, and written out at the end of
// every frame in which a file under it changed (and when the page is hidden), so a closed tab
// loses nothing that was written. A store the browser refuses or that is full leaves the game
// playing; the page is told that progress cannot be saved.
namespace app::web_storage {

// Mounts `dir` and reads what the browser kept; `ready(ok)` is called once that is done
// (ok false: nothing could be read, the folder starts empty and lives in memory only).
void Mount(const char* dir, void (*ready)(bool ok));
// Writes the folder out when a file under it changed since the last write.
void SyncIfChanged();
// Writes it out now (the page is being hidden or closed).
void Flush();

}  // namespace app::web_storage
