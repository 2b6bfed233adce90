"""Scrapes a metrics endpoint as Prometheus does and prints every sample as the Prometheus
client library's own text parser reads it, one per line:

    name{label="value",...} value        (labels sorted by name)

usage: scrape_metrics.py URL
Exit code 1 when the answer is not 200 with a text/plain body the parser accepts."""
import sys
import urllib.request

from prometheus_client.parser import text_string_to_metric_families


def main():
    with urllib.request.urlopen(sys.argv[1], timeout=10) as reply:
        content_type = reply.headers.get("Content-Type", "")
        body = reply.read().decode("utf-8")
    if reply.status != 200 or not content_type.startswith("text/plain"):
        print(f"unexpected answer: {reply.status} {content_type}", file=sys.stderr)
        return 1
    for family in text_string_to_metric_families(body):
        for sample in family.samples:
            labels = ",".join(f'{k}="{v}"' for k, v in sorted(sample.labels.items()))
            print(f"{sample.name}{{{labels}}} {sample.value!r}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
