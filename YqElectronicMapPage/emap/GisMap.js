// The GIS map page of the electronic map: a Web Mercator map of the tiles of
// the source the client names (XYZ tiles of 256 pixels), or a labelled
// graticule drawn here without one, panned with the mouse and zoomed with
// the wheel from 3 to 19, with one marker per map item. The client drives
// it through the functions below, every argument a text, and hears back
// through the object "gisMapView". A centre the page is told is never
// reported back. Plain ES5: the engine predates later editions.
(function () {
    "use strict";

    var TILE = 256;
    var MIN_ZOOM = 3;
    var MAX_ZOOM = 19;
    var JOURNAL_LENGTH = 1000;
    var MOVE_SLOP = 3;
    var STEPS = [90, 45, 30, 20, 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001, 0.0005,
                 0.0002, 0.0001, 0.00005, 0.00002, 0.00001];

    var state = {
        lng: 0, lat: 0, zoom: MIN_ZOOM,
        mapGuid: "",
        dragging: false,
        markers: {},
        order: [],
        selected: null
    };
    var TILE_CACHE = 512;
    // The tile source: its template and the tiles asked for, the oldest
    // dropped past TILE_CACHE (the client's cache keeps them on disk).
    var tiles = { template: "", images: {}, order: [], loaded: 0, failed: 0, pending: false };
    var journal = [];
    var gesture = null;
    var canvas = null;
    var layer = null;
    var statusLine = null;

    function record(name, args) {
        var copy = [];
        for (var i = 0; i < args.length; ++i)
            copy.push(args[i]);
        journal.push({ fn: name, args: copy });
        if (journal.length > JOURNAL_LENGTH)
            journal.splice(0, journal.length - JOURNAL_LENGTH);
    }

    function host() {
        return window.gisMapView;
    }

    function report(name) {
        var bridge = host();
        if (!bridge || typeof bridge[name] !== "function")
            return;
        var args = Array.prototype.slice.call(arguments, 1);
        try {
            bridge[name].apply(bridge, args);
        } catch (e) {
        }
    }

    function number(text, fallback) {
        var value = parseFloat(text);
        return isFinite(value) ? value : fallback;
    }

    function clampZoom(zoom) {
        return Math.max(MIN_ZOOM, Math.min(MAX_ZOOM, Math.round(zoom)));
    }

    function worldSize(zoom) {
        return TILE * Math.pow(2, zoom);
    }

    function project(lng, lat, zoom) {
        var size = worldSize(zoom);
        var s = Math.sin(lat * Math.PI / 180);
        s = Math.max(-0.9999, Math.min(0.9999, s));
        return {
            x: (lng + 180) / 360 * size,
            y: (0.5 - Math.log((1 + s) / (1 - s)) / (4 * Math.PI)) * size
        };
    }

    function unproject(x, y, zoom) {
        var size = worldSize(zoom);
        var n = Math.PI - 2 * Math.PI * y / size;
        return {
            lng: x / size * 360 - 180,
            lat: 180 / Math.PI * Math.atan(0.5 * (Math.exp(n) - Math.exp(-n)))
        };
    }

    function viewWidth() {
        return window.innerWidth || document.documentElement.clientWidth;
    }

    function viewHeight() {
        return window.innerHeight || document.documentElement.clientHeight;
    }

    // The view point (x, y) as longitude and latitude.
    function pointToLngLat(x, y) {
        var centre = project(state.lng, state.lat, state.zoom);
        return unproject(centre.x + (x - viewWidth() / 2), centre.y + (y - viewHeight() / 2), state.zoom);
    }

    function lngLatToPoint(lng, lat) {
        var centre = project(state.lng, state.lat, state.zoom);
        var p = project(lng, lat, state.zoom);
        return { x: viewWidth() / 2 + (p.x - centre.x), y: viewHeight() / 2 + (p.y - centre.y) };
    }

    function degrees(value, positive, negative, step) {
        var digits = 0;
        while (digits < 6 && Math.abs(step * Math.pow(10, digits) - Math.round(step * Math.pow(10, digits))) > 1e-9)
            ++digits;
        var text = Math.abs(value).toFixed(digits) + "\u00b0";
        if (value > 0)
            return text + positive;
        if (value < 0)
            return text + negative;
        return text;
    }

    function gridStep() {
        var perDegree = worldSize(state.zoom) / 360;
        var step = STEPS[0];
        for (var i = 0; i < STEPS.length; ++i) {
            if (STEPS[i] * perDegree < 90)
                break;
            step = STEPS[i];
        }
        return step;
    }

    function tileUrl(z, x, y) {
        return tiles.template.replace("{z}", String(z)).replace("{x}", String(x)).replace("{y}", String(y));
    }

    // A redraw once a burst of arriving tiles is in.
    function redrawSoon() {
        if (tiles.pending)
            return;
        tiles.pending = true;
        window.setTimeout(function () {
            tiles.pending = false;
            redraw();
        }, 30);
    }

    function tileImage(z, x, y) {
        var key = z + "/" + x + "/" + y;
        var image = tiles.images[key];
        if (image)
            return image;
        image = new Image();
        image.onload = function () {
            image.ready = true;
            ++tiles.loaded;
            redrawSoon();
        };
        image.onerror = function () {
            image.failed = true;
            ++tiles.failed;
        };
        image.src = tileUrl(z, x, y);
        tiles.images[key] = image;
        tiles.order.push(key);
        while (tiles.order.length > TILE_CACHE)
            delete tiles.images[tiles.order.shift()];
        return image;
    }

    // The tiles that cover the view, wrapped round the world east to west.
    function drawTiles(g, w, h) {
        var count = Math.pow(2, state.zoom);
        var centre = project(state.lng, state.lat, state.zoom);
        var left = centre.x - w / 2;
        var top = centre.y - h / 2;
        var firstX = Math.floor(left / TILE);
        var lastX = Math.floor((left + w) / TILE);
        var firstY = Math.max(0, Math.floor(top / TILE));
        var lastY = Math.min(count - 1, Math.floor((top + h) / TILE));
        for (var ty = firstY; ty <= lastY; ++ty) {
            for (var tx = firstX; tx <= lastX; ++tx) {
                var image = tileImage(state.zoom, ((tx % count) + count) % count, ty);
                if (image.ready)
                    g.drawImage(image, Math.round(tx * TILE - left), Math.round(ty * TILE - top), TILE, TILE);
            }
        }
    }

    function drawBase() {
        var w = viewWidth();
        var h = viewHeight();
        if (canvas.width !== w || canvas.height !== h) {
            canvas.width = w;
            canvas.height = h;
        }
        var g = canvas.getContext("2d");
        g.fillStyle = "#dfe8ec";
        g.fillRect(0, 0, w, h);
        statusLine.textContent = "Zoom " + state.zoom + "  " + state.lng.toFixed(5) + ", " + state.lat.toFixed(5);
        if (tiles.template) {
            drawTiles(g, w, h);
            return;
        }
        var topLeft = pointToLngLat(0, 0);
        var bottomRight = pointToLngLat(w, h);
        var step = gridStep();
        g.font = "11px sans-serif";
        g.textBaseline = "top";
        var lng0 = Math.floor(topLeft.lng / step) * step;
        for (var lng = lng0; lng <= bottomRight.lng + step; lng += step) {
            if (lng < -180 || lng > 180)
                continue;
            var x = Math.round(lngLatToPoint(lng, 0).x) + 0.5;
            g.strokeStyle = Math.abs(lng) < step / 2 ? "#6d8791" : "#a9bcc4";
            g.beginPath();
            g.moveTo(x, 0);
            g.lineTo(x, h);
            g.stroke();
            g.fillStyle = "#3d5560";
            g.fillText(degrees(lng, "E", "W", step), x + 3, 3);
        }
        var lat0 = Math.floor(bottomRight.lat / step) * step;
        for (var lat = lat0; lat <= topLeft.lat + step; lat += step) {
            if (lat < -85 || lat > 85)
                continue;
            var y = Math.round(lngLatToPoint(0, lat).y) + 0.5;
            g.strokeStyle = Math.abs(lat) < step / 2 ? "#6d8791" : "#a9bcc4";
            g.beginPath();
            g.moveTo(0, y);
            g.lineTo(w, y);
            g.stroke();
            g.fillStyle = "#3d5560";
            g.fillText(degrees(lat, "N", "S", step), 3, y + 2);
        }
    }

    function placeMarker(marker) {
        var p = lngLatToPoint(marker.lng, marker.lat);
        marker.el.style.left = Math.round(p.x - 12) + "px";
        marker.el.style.top = Math.round(p.y - 12) + "px";
    }

    function redraw() {
        drawBase();
        for (var i = 0; i < state.order.length; ++i)
            placeMarker(state.markers[state.order[i]]);
    }

    function iconUrl(path) {
        if (/^[a-z]+:/i.test(path))
            return path;
        var parts = String(path).split("/");
        for (var i = 0; i < parts.length; ++i)
            parts[i] = encodeURIComponent(parts[i]);
        return "file://" + parts.join("/");
    }

    function select(guid) {
        if (state.selected && state.markers[state.selected])
            state.markers[state.selected].el.className = "marker";
        state.selected = guid && state.markers[guid] ? guid : null;
        if (state.selected)
            state.markers[state.selected].el.className = "marker selected";
    }

    function removeMarker(guid) {
        var marker = state.markers[guid];
        if (!marker)
            return;
        layer.removeChild(marker.el);
        delete state.markers[guid];
        state.order.splice(state.order.indexOf(guid), 1);
        if (state.selected === guid)
            state.selected = null;
    }

    function reportCentre() {
        report("itemCenterAndZoomEvent", state.mapGuid, state.lng, state.lat, state.zoom);
    }

    // Gestures: a press on a marker selects it and, while dragging is on,
    // carries it; a press elsewhere pans the map. A press that hardly moves
    // is a click.
    function onMarkerDown(guid, event) {
        if (event.button !== 0)
            return;
        event.stopPropagation();
        event.preventDefault();
        select(guid);
        gesture = { kind: "marker", guid: guid, x: event.clientX, y: event.clientY, moved: false };
    }

    function onMapDown(event) {
        if (event.button !== 0)
            return;
        event.preventDefault();
        var centre = project(state.lng, state.lat, state.zoom);
        gesture = { kind: "pan", x: event.clientX, y: event.clientY, cx: centre.x, cy: centre.y, moved: false };
    }

    function onMove(event) {
        if (!gesture)
            return;
        var dx = event.clientX - gesture.x;
        var dy = event.clientY - gesture.y;
        if (!gesture.moved && Math.abs(dx) < MOVE_SLOP && Math.abs(dy) < MOVE_SLOP)
            return;
        if (gesture.kind === "pan") {
            gesture.moved = true;
            var at = unproject(gesture.cx - dx, gesture.cy - dy, state.zoom);
            state.lng = at.lng;
            state.lat = at.lat;
            redraw();
            return;
        }
        if (!state.dragging)
            return;
        gesture.moved = true;
        var marker = state.markers[gesture.guid];
        if (!marker)
            return;
        var spot = pointToLngLat(event.clientX, event.clientY);
        marker.lng = spot.lng;
        marker.lat = spot.lat;
        placeMarker(marker);
    }

    function onUp(event) {
        var done = gesture;
        gesture = null;
        if (!done || event.button !== 0)
            return;
        if (done.kind === "pan") {
            if (done.moved) {
                reportCentre();
            } else {
                select(null);
                report("itemClickEvent", state.mapGuid);
            }
            return;
        }
        var marker = state.markers[done.guid];
        if (!marker)
            return;
        if (done.moved)
            report("itemDragEvent", done.guid, marker.lng, marker.lat);
        else
            report("itemClickEvent", done.guid);
    }

    function onWheel(event) {
        event.preventDefault();
        var delta = event.wheelDelta !== undefined ? event.wheelDelta : -event.deltaY;
        var zoom = clampZoom(state.zoom + (delta > 0 ? 1 : -1));
        if (zoom === state.zoom)
            return;
        state.zoom = zoom;
        redraw();
        reportCentre();
    }

    // The client's functions.
    window.setTileSource = function (template) {
        record("setTileSource", arguments);
        var text = String(template);
        if (text === tiles.template)
            return;
        tiles = { template: text, images: {}, order: [], loaded: 0, failed: 0, pending: false };
        if (canvas)
            redraw();
    };

    window.clearItems = function () {
        record("clearItems", arguments);
        while (state.order.length)
            removeMarker(state.order[0]);
    };

    window.addItem_lnglat = function (guid, icon, name, lng, lat) {
        record("addItem_lnglat", arguments);
        guid = String(guid);
        removeMarker(guid);
        var el = document.createElement("div");
        el.className = "marker";
        var img = document.createElement("img");
        img.src = iconUrl(icon);
        img.draggable = false;
        var frame = document.createElement("div");
        frame.className = "frame";
        var label = document.createElement("span");
        label.textContent = String(name);
        el.appendChild(img);
        el.appendChild(frame);
        el.appendChild(label);
        var marker = { guid: guid, name: String(name), lng: number(lng, 0), lat: number(lat, 0), el: el };
        el.addEventListener("mousedown", function (event) { onMarkerDown(guid, event); }, false);
        el.addEventListener("dblclick", function (event) {
            event.stopPropagation();
            event.preventDefault();
            report("itemDblClickEvent", guid, event.screenX, event.screenY);
        }, false);
        state.markers[guid] = marker;
        state.order.push(guid);
        layer.appendChild(el);
        placeMarker(marker);
    };

    window.enableMarkersDragging = function (flag) {
        record("enableMarkersDragging", arguments);
        state.dragging = String(flag) === "1";
    };

    window.setMapGuid = function (guid) {
        record("setMapGuid", arguments);
        state.mapGuid = String(guid);
    };

    window.centerAndZoom = function (lng, lat, zoom) {
        record("centerAndZoom", arguments);
        var nextLng = number(lng, state.lng);
        var nextLat = number(lat, state.lat);
        var nextZoom = clampZoom(number(zoom, state.zoom));
        if (nextLng === state.lng && nextLat === state.lat && nextZoom === state.zoom)
            return;
        state.lng = nextLng;
        state.lat = nextLat;
        state.zoom = nextZoom;
        redraw();
    };

    window.updateItemName = function (guid, name) {
        record("updateItemName", arguments);
        var marker = state.markers[String(guid)];
        if (!marker)
            return;
        marker.name = String(name);
        marker.el.getElementsByTagName("span")[0].textContent = marker.name;
    };

    window.calcLng = function (x) {
        record("calcLng", arguments);
        return pointToLngLat(number(x, 0), viewHeight() / 2).lng;
    };

    window.calcLat = function (y) {
        record("calcLat", arguments);
        return pointToLngLat(viewWidth() / 2, number(y, 0)).lat;
    };

    window.deleteCurrentMarker = function () {
        record("deleteCurrentMarker", arguments);
        var guid = state.selected;
        if (!guid)
            return;
        removeMarker(guid);
        report("itemDeleteEvent", guid);
    };

    // "longitude,latitude" centres the map there; there is no place search
    // without a network.
    window.searchPosition = function (text) {
        record("searchPosition", arguments);
        var parts = String(text).split(",");
        if (parts.length !== 2)
            return;
        var lng = parseFloat(parts[0]);
        var lat = parseFloat(parts[1]);
        if (!isFinite(lng) || !isFinite(lat))
            return;
        state.lng = lng;
        state.lat = lat;
        redraw();
    };

    // What tests read: the calls received, the page's state, where a marker is.
    window.gisJournalText = function () {
        return JSON.stringify(journal);
    };

    window.gisClearJournal = function () {
        journal = [];
    };

    window.gisStateText = function () {
        var markers = [];
        for (var i = 0; i < state.order.length; ++i) {
            var m = state.markers[state.order[i]];
            markers.push({ guid: m.guid, name: m.name, lng: m.lng, lat: m.lat });
        }
        return JSON.stringify({ lng: state.lng, lat: state.lat, zoom: state.zoom, mapGuid: state.mapGuid,
                                dragging: state.dragging, selected: state.selected, markers: markers });
    };

    window.gisMarkerRectText = function (guid) {
        var marker = state.markers[String(guid)];
        if (!marker)
            return "";
        var r = marker.el.getElementsByTagName("img")[0].getBoundingClientRect();
        return JSON.stringify({ x: r.left, y: r.top, width: r.width, height: r.height });
    };

    window.gisTileText = function () {
        return JSON.stringify({ template: tiles.template, loaded: tiles.loaded, failed: tiles.failed,
                                asked: tiles.order.slice(0) });
    };

    window.gisPointText = function (lng, lat) {
        var p = lngLatToPoint(number(lng, 0), number(lat, 0));
        return JSON.stringify(p);
    };

    function start() {
        canvas = document.getElementById("base");
        layer = document.getElementById("markers");
        statusLine = document.getElementById("status");
        var map = document.getElementById("map");
        map.addEventListener("mousedown", onMapDown, false);
        map.addEventListener("dblclick", function (event) { event.preventDefault(); }, false);
        map.addEventListener("mousewheel", onWheel, false);
        document.addEventListener("mousemove", onMove, false);
        document.addEventListener("mouseup", onUp, false);
        window.addEventListener("resize", redraw, false);
        redraw();
    }

    document.addEventListener("DOMContentLoaded", start, false);
}());
