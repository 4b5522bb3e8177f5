// shell/item_loader_work.cpp: the indexing passes over the settings' locations.
#include "shell/item_loader_work.h"

#include "catalogue/item_loader.h"
#include "shell/settings_values.h"

namespace te {

// Adapts the catalogue loader to the interface of an indexing pass. Each walk copies the settings
// into an index_settings, turns that and the volumes into a folder list and hands the list to
// m_loader; no list is kept between passes. scan_pending passes no folders and relies on a walk
// made before it.
index_settings index_settings_of(const settings& values)
{
    index_settings out;
    out.pictures = values.index_pictures;
    out.video = values.index_video;
    out.music = values.index_music;
    out.documents = values.index_documents;
    out.desktop = values.index_desktop;
    out.download = values.index_download;
    out.dropbox = values.index_dropbox;
    out.skydrive = values.index_skydrive;
    out.google_drive = values.index_google_drive;
    out.paths = values.texts_snapshot().index_paths;
    return out;
}

index_folders index_folders_of(const settings& values, const platform::removable_volumes_i& volumes)
{
    return index_folders_from_settings(index_settings_of(values), volumes);
}

// Keeps references rather than copies, which is what lets a later pass see changed settings.
item_loader_work::item_loader_work(item_loader& loader, const settings& values,
                                   const platform::removable_volumes_i& volumes)
    : m_loader(loader), m_values(values), m_volumes(volumes)
{
}

void item_loader_work::index_folders(int /*pass*/)
{
    m_loader.index_folders(index_folders_of(m_values, m_volumes), /*generation=*/nullptr, 0, m_values.hidden);
}

void item_loader_work::scan_pending(int /*pass*/)
{
    (void)m_loader.scan_pending(/*generation=*/nullptr, 0, m_values.hidden);
}

// Replaces the inherited walk-then-scan sequence with one loader call. The pass number is ignored
// because each pass does the same work.
void item_loader_work::index_and_scan(int /*pass*/)
{
    (void)m_loader.index_and_scan(index_folders_of(m_values, m_volumes), /*generation=*/nullptr, 0, m_values.hidden);
}

}  // namespace te
