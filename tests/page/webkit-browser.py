#!/usr/bin/python3
# A WebKitGTK browser for WebKitWebDriver that keeps its profile in a folder,
# as a browser on a phone or tablet does: its HTTP cache, service workers and
# storage on disk. (MiniBrowser, the driver's usual browser, runs every
# automated session without a disk.) webkit.js starts it through the
# driver's webkitgtk:browserOptions:
#   webkit-browser.py --profile=FOLDER
import sys

import gi

gi.require_version('Gtk', '3.0')
gi.require_version('WebKit2', '4.1')
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

NAME = 'kesimo-webkit'


def profileFolder(args):
    for arg in args:
        if arg.startswith('--profile='):
            return arg.split('=', 1)[1]
    sys.exit('webkit-browser.py: no --profile=FOLDER given')


def main():
    folder = profileFolder(sys.argv[1:])
    GLib.set_prgname(NAME)
    manager = WebKit2.WebsiteDataManager(base_data_directory=folder + '/data', base_cache_directory=folder + '/cache')
    context = WebKit2.WebContext(website_data_manager=manager)
    context.set_cache_model(WebKit2.CacheModel.WEB_BROWSER)
    context.set_automation_allowed(True)
    windows = set()

    def closed(window):
        windows.discard(window)
        if not windows:
            Gtk.main_quit()

    def newView(session):
        view = WebKit2.WebView(web_context=context, is_controlled_by_automation=True)
        window = Gtk.Window()
        window.set_default_size(1280, 1024)
        window.add(view)
        view.connect('close', lambda v: window.destroy())
        window.connect('destroy', closed)
        windows.add(window)
        window.show_all()
        return view

    def started(context, session):
        info = WebKit2.ApplicationInfo.new()
        info.set_name(NAME)
        info.set_version(WebKit2.get_major_version(), WebKit2.get_minor_version(), WebKit2.get_micro_version())
        session.set_application_info(info)
        session.connect('create-web-view', newView)

    context.connect('automation-started', started)
    Gtk.main()


if __name__ == '__main__':
    main()
