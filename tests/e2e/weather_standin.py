# A loopback stand-in for the two weather services of the end-to-end tests:
# Bright Sky answers every query with hourly observations of one station at
# the asked position (7.5 °C, 1021 hPa at sea level, wind 14.4 km/h from the
# west); MET Norway is down (503), so only Bright Sky's answer can be used.
# usage: python3 weather_standin.py PORTFILE   (writes the port it listens on)
import datetime
import http.server
import json
import sys
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        q = urllib.parse.parse_qs(url.query)
        if url.path != "/weather":
            self.send_response(503)
            self.end_headers()
            return
        lat, lon = float(q["lat"][0]), float(q["lon"][0])
        start = datetime.datetime.fromisoformat(q["date"][0].replace("Z", "+00:00"))
        end = datetime.datetime.fromisoformat(q["last_date"][0].replace("Z", "+00:00"))
        entries, t = [], start.replace(minute=0, second=0, microsecond=0)
        while t <= end:
            entries.append({"timestamp": t.isoformat(), "source_id": 7, "temperature": 7.5, "pressure_msl": 1021,
                            "wind_speed": 14.4, "wind_direction": 270, "condition": "dry"})
            t += datetime.timedelta(hours=1)
        body = json.dumps({"weather": entries, "sources": [{"id": 7, "dwd_station_id": "01234", "station_name": "Testowo",
                                                            "lat": lat, "lon": lon, "distance": 0}]}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1], "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
